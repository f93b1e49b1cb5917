#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks): the JSON form of bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace genai {

// The length of the base64 form of `size` bytes.
constexpr std::size_t base64_size(std::size_t size) {
    return (size + 2) / 3 * 4;
}

std::string base64(std::string_view bytes);

// Appends the base64 form of `bytes` to `out`, written in place: a large image goes into the
// request body without a text of its own on the way.
void append_base64(std::string_view bytes, std::string& out);

} // namespace genai
