// What sintReadKey says for a key, and the PC code table it and the decoder share.

#include "ltsb/host/key_names.hpp"
#include "ltsb/host/key_table.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
namespace keys = ltsb::host::keys;

TEST(KeyNames, NameSpecialKeysAndSayCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\0H"s, "seta para cima"},
        {"\0P"s, "seta para baixo"},
        {"\0K"s, "seta para a esquerda"},
        {"\0M"s, "seta para a direita"},
        {"\0G"s, "home"},
        {"\0O"s, "end"},
        {"\0S"s, "delete"},
        {"\0;"s, "f1"},
        {"\0\x86"s, "f12"},
        {"\0^"s, "control f1"},
        {"\0\x8a"s, "control f12"},
        {"\0h"s, "alt f1"},
        {"\0T"s, "shift f1"},
        {"\0\x0f"s, "shift tab"},
        {"\r", "enter"},
        {"\x1b", "esc"},
        {"\b", "backspace"},
        {"\t", "tab"},
        {" ", "espaço"},
        {"\x01", "control a"},
        {"a", "a"},
        {"?", "?"},
        {"\xc3\xa7", "\xc3\xa7"},         // ç, a whole character
        {"\xe2\x82\xac", "\xe2\x82\xac"}, // €
        {"\xc3", ""},                     // a lone UTF-8 byte
        {"\0"s, ""},                      // a prefix with no code
        {"\0\x01"s, ""},                  // a code no key has
        {"\x1f", ""},
        {"", ""},
    };
    for (const auto& [key, name] : cases) {
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_EQ(keys::spoken_name(key), name);
    }
}

// The joined form must tell every key apart: no PC code may stand for two keys.
TEST(KeyTable, NoTwoKeysShareACode) {
    std::map<unsigned char, std::string> seen;
    for (const keys::SpecialKey& row : keys::special_keys()) {
        for (const unsigned char code : {row.plain, row.shift, row.control, row.alt}) {
            if (code == 0) continue;
            const auto [it, fresh] = seen.emplace(code, std::string(row.name));
            EXPECT_TRUE(fresh) << "code " << int(code) << " used by " << it->second << " and "
                               << row.name;
        }
        EXPECT_EQ(&keys::special_key(row.key), &row) << row.name;
    }
}

} // namespace
