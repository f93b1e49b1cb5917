#pragma once
// Text as code points, and the character classes the text cutting rules are written in
// (those of Python's str, which is what the rules were first made for).

#include <string>
#include <string_view>

namespace gtts {

// Decodes UTF-8; each byte of an ill-formed sequence becomes U+FFFD.
std::u32string to_code_points(std::string_view utf8);
std::string to_utf8(std::u32string_view text);

// Python's str.isspace(): Unicode white space plus the four separators U+001C..U+001F.
bool is_space(char32_t c);
// A decimal digit of any script (general category Nd), as \d in a Python str pattern.
bool is_decimal_digit(char32_t c);
// Whether c matches the ASCII letter `lower` ('a'..'z') when case is ignored, as Python's
// re.IGNORECASE has it: "İ" and "ı" match 'i', "ſ" matches 's', the Kelvin sign matches 'k'.
bool same_letter_ignoring_case(char32_t c, char lower);

// Python's str.strip(): white space off both ends.
std::u32string_view strip(std::u32string_view text);

} // namespace gtts
