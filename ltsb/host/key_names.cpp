/*
 * Builds the spoken name of one decoded key. A prefixed PC code gives a modifier word plus the
 * table's name. Enter, Esc, Backspace, Tab and space give fixed words, and other control bytes
 * 0x01 to 0x1a give "control" and a letter. Printable ASCII gives the character itself, and a
 * multibyte UTF-8 character gives the whole string.
 */
#include "ltsb/host/key_names.hpp"

#include "ltsb/host/key_table.hpp"
#include "ltsb/host/keys.hpp"

namespace ltsb::host::keys {
namespace {

std::string_view modifier_word(Modifier modifier) {
    switch (modifier) {
    case Modifier::None:
        return "";
    case Modifier::Shift:
        return "shift ";
    case Modifier::Control:
        return "control ";
    case Modifier::Alt:
        return "alt ";
    }
    return "";
}

std::string extended_name(unsigned char code) {
    const auto coded = from_pc_code(code);
    // A code that no table row holds gives an empty name, so nothing is spoken.
    if (!coded) return {};
    return std::string(modifier_word(coded->modifier)) + std::string(coded->key->name);
}

std::string plain_name(unsigned char byte) {
    switch (byte) {
    case '\r':
        return "enter";
    case '\x1b':
        return "esc";
    case '\b':
        return "backspace";
    case '\t':
        return "tab";
    case ' ':
        return "espaço";
    default:
        break;
    }
    // Ctrl with a letter: 0x03 gives "control c"; Enter, Tab and Backspace fall in this range but
    // were already named above.
    if (byte >= 0x01 && byte <= 0x1a)
        return "control " + std::string(1, static_cast<char>('a' + byte - 1));
    // Other control bytes, and a UTF-8 byte on its own, say nothing useful.
    if (byte < 0x20 || byte >= 0x7f) return {};
    return std::string(1, static_cast<char>(byte));
}

} // namespace

std::string spoken_name(std::string_view key) {
    if (key.empty()) return {};
    // A prefixed key must be exactly the prefix and one code; a lone prefix or a longer string has
    // no name.
    if (key.front() == prefix)
        return key.size() == 2 ? extended_name(static_cast<unsigned char>(key[1])) : std::string{};
    if (key.size() == 1) return plain_name(static_cast<unsigned char>(key.front()));
    // Several bytes without the prefix are one UTF-8 character, spoken as it is.
    return std::string(key);
}

} // namespace ltsb::host::keys
