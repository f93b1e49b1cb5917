#pragma once
// Standard base64 (RFC 4648 alphabet, '=' padding, no line breaks): the JSON form of bytes.

#include <string>
#include <string_view>

namespace genai {

std::string base64(std::string_view bytes);

} // namespace genai
