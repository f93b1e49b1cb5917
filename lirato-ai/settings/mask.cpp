#include "settings/mask.hpp"

#include <cctype>

namespace settings {
namespace {

bool is_key_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

bool stands_whole(const std::string& text, std::size_t at, std::size_t size) {
    const std::size_t end = at + size;
    return (at == 0 || !is_key_char(text[at - 1])) &&
           (end == text.size() || !is_key_char(text[end]));
}

// The occurrence at `at` is part of a mask put in before: a mask that spells the key ("[key]"
// for the key "key") is left alone, so masking twice gives what masking once gave.
bool inside_mask(const std::string& text, std::size_t at, std::string_view key,
                 std::string_view shown) {
    const std::size_t offset = shown.find(key);
    return offset != std::string_view::npos && at >= offset &&
           text.compare(at - offset, shown.size(), shown) == 0;
}

} // namespace

std::string mask_key(std::string text, std::string_view key, std::string_view shown) {
    if (key.empty()) return text;
    for (auto at = text.find(key); at != std::string::npos;) {
        if (!stands_whole(text, at, key.size()) || inside_mask(text, at, key, shown)) {
            at = text.find(key, at + 1);
            continue;
        }
        text.replace(at, key.size(), shown);
        // Past what was put in: `shown` may itself hold the key's letters.
        at = text.find(key, at + shown.size());
    }
    return text;
}

} // namespace settings
