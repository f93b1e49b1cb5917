#pragma once
// The few facts about UTF-8 that the terminal side needs: how long a character is, and which
// characters are controls.

#include <cstddef>
#include <string_view>

namespace ltsb::host::utf8 {

inline bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The length of the character that `lead` begins, by its first byte alone; 0 for a byte that
// cannot begin one.
inline std::size_t length_from_lead(char lead) {
    const auto b = static_cast<unsigned char>(lead);
    if (b < 0x80) return 1;
    if (b >= 0xc2 && b <= 0xdf) return 2;
    if (b >= 0xe0 && b <= 0xef) return 3;
    if (b >= 0xf0 && b <= 0xf4) return 4;
    return 0;
}

// The first character of `bytes` (not empty): its length when whole and well formed, 0 when the
// bytes cannot begin one, and `incomplete` when they begin one that is not all there yet.
inline constexpr std::size_t incomplete = static_cast<std::size_t>(-1);
inline std::size_t first_char(std::string_view bytes) {
    const std::size_t length = length_from_lead(bytes.front());
    if (length <= 1) return length;
    const auto lead = static_cast<unsigned char>(bytes.front());
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return incomplete;
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The second byte also rules out overlong forms, surrogates and values past U+10FFFF.
        const unsigned char low = i > 1 || (lead != 0xe0 && lead != 0xf0) ? 0x80
                                  : lead == 0xe0                          ? 0xa0
                                                                          : 0x90;
        const unsigned char high = i > 1 || (lead != 0xed && lead != 0xf4) ? 0xbf
                                   : lead == 0xed                          ? 0x9f
                                                                           : 0x8f;
        if (b < low || b > high) return 0;
    }
    return length;
}

// A C0 control (below 0x20), DEL, or a C1 control (U+0080 to U+009F, two bytes in UTF-8):
// bytes a terminal acts on instead of showing. `bytes` holds one whole character.
inline bool is_control(std::string_view character) {
    const auto b = static_cast<unsigned char>(character.front());
    if (b < 0x20 || b == 0x7f) return true;
    return b == 0xc2 && character.size() == 2 && static_cast<unsigned char>(character[1]) <= 0x9f;
}

} // namespace ltsb::host::utf8
