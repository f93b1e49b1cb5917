#include "gtts/code_points.hpp"

#include <glib.h>

namespace gtts {

std::u32string to_code_points(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end) {
        // GLib reports a NUL byte as a cut-short sequence; it is a code point like any other.
        const gunichar c = *p == '\0' ? 0 : g_utf8_get_char_validated(p, end - p);
        if (c > 0x10FFFF) { // (gunichar)-1 or -2: ill-formed or cut short
            out.push_back(U'\uFFFD');
            ++p;
            continue;
        }
        out.push_back(c);
        p = c == 0 ? p + 1 : g_utf8_next_char(p);
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        char bytes[6];
        out.append(bytes, static_cast<size_t>(g_unichar_to_utf8(c, bytes)));
    }
    return out;
}

bool is_space(char32_t c) {
    // GLib's class is Unicode's separators plus tab, LF, CR and FF; Python adds these.
    return g_unichar_isspace(c) || c == 0x0B || c == 0x85 || (c >= 0x1C && c <= 0x1F);
}

bool is_decimal_digit(char32_t c) {
    return g_unichar_isdigit(c);
}

bool same_letter_ignoring_case(char32_t c, char lower) {
    const auto want = static_cast<gunichar>(lower);
    return g_unichar_tolower(c) == want || g_unichar_tolower(g_unichar_toupper(c)) == want;
}

std::u32string_view strip(std::u32string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace gtts
