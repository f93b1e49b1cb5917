#pragma once
// Building the generateContent request: pure functions of their arguments.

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

// "<base>/v1beta/<model name>:generateContent"; the model name is percent-encoded except for
// unreserved characters and '/'.
std::string request_url(std::string_view base_url, std::string_view model_name);

// The two headers: the JSON content type and the key. The key must hold no control character
// (std::invalid_argument, which does not show it).
std::vector<std::string> request_headers(std::string_view api_key);

// {"contents":[{"role":"user","parts":[...]}]} in camelCase, parts in the given order, nothing
// else. Throws std::invalid_argument when a text is not valid UTF-8.
std::string request_body(const std::vector<Part>& parts);

} // namespace genai
