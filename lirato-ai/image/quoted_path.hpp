#pragma once
// A path as error messages show it.

#include <string>
#include <string_view>

namespace PIL::detail {

// The path between single quotes, a NUL byte written as \0: an error's text is read as a C
// string on its way out, and would end at the NUL together with the reason after it.
inline std::string quoted(std::string_view path) {
    std::string out = "'";
    for (const char c : path) {
        if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
}

} // namespace PIL::detail
