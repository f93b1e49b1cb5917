#pragma once
// Building the generateContent request: pure functions of their arguments.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace genai {

// Bytes of a known media type, sent inline.
struct InlineData {
    std::string mime_type;
    std::string data; // raw bytes; base64 is applied in the body
};

using Part = std::variant<std::string, InlineData>;

// The most a request may weigh: the service refuses anything larger.
inline constexpr std::size_t max_request_bytes = 20 * 1024 * 1024;
// The most raw bytes whose base64 form fits a request (four characters for every three bytes),
// before the rest of the request is counted.
inline constexpr std::size_t max_inline_bytes = max_request_bytes / 4 * 3;

// "<base>/v1beta/<model name>:generateContent"; the model name is percent-encoded except for
// unreserved characters and '/'.
std::string request_url(std::string_view base_url, std::string_view model_name);

// The two headers: the JSON content type and the key. The key must hold no control character
// (std::invalid_argument, which does not show it).
std::vector<std::string> request_headers(std::string_view api_key);

// {"contents":[{"role":"user","parts":[...]}]} in camelCase, parts in the given order, nothing
// else; an image's bytes go in as base64, written straight into the body. Throws
// std::invalid_argument when a text is not valid UTF-8, and RequestTooLargeError, before the
// body is built, when it would pass max_request_bytes.
std::string request_body(const std::vector<Part>& parts);

} // namespace genai
