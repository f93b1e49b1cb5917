#include "genai/request.hpp"

#include "genai/base64.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace genai {
namespace {

bool kept_in_path(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

std::string percent_encoded(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (kept_in_path(c)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

nlohmann::ordered_json part_json(const Part& part) {
    if (const auto* text = std::get_if<std::string>(&part)) return {{"text", *text}};
    const auto& inline_data = std::get<InlineData>(part);
    return {
        {"inlineData", {{"mimeType", inline_data.mime_type}, {"data", base64(inline_data.data)}}}};
}

} // namespace

std::string request_url(std::string_view base_url, std::string_view model_name) {
    return std::string(base_url) + "/v1beta/" + percent_encoded(model_name) + ":generateContent";
}

std::vector<std::string> request_headers(std::string_view api_key) {
    // A line break in the key would end the header and start another one.
    if (std::any_of(api_key.begin(), api_key.end(),
                    [](char c) { return std::iscntrl(static_cast<unsigned char>(c)) != 0; }))
        throw std::invalid_argument("the access key holds a control character");
    return {"Content-Type: application/json", "x-goog-api-key: " + std::string(api_key)};
}

std::string request_body(const std::vector<Part>& parts) {
    nlohmann::ordered_json json_parts = nlohmann::ordered_json::array();
    for (const auto& part : parts)
        json_parts.push_back(part_json(part));
    const nlohmann::ordered_json body = {
        {"contents", nlohmann::ordered_json::array({{{"role", "user"}, {"parts", json_parts}}})}};
    try {
        return body.dump();
    } catch (const nlohmann::ordered_json::type_error&) {
        throw std::invalid_argument("the text to send is not valid UTF-8");
    }
}

} // namespace genai
