/*
 * Builds the three pieces of a generateContent request: the URL, the headers and the JSON body.
 * The body is written by hand rather than through a JSON tree. Each part is first turned into a
 * PartText, and the exact body size is added up from those and checked against max_request_bytes.
 * Only then is one reserved string filled, with image bytes base64-encoded straight into it. A
 * PartText points into the caller's parts, which stay alive for the whole request_body call.
 */
#include "genai/request.hpp"

#include "genai/base64.hpp"
#include "genai/errors.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace genai {
namespace {

bool kept_in_path(unsigned char c) {
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// Each byte outside the kept set becomes '%' and two upper-case hex digits, so ':' (0x3A) gives
// "%3A", and each byte of a multi-byte UTF-8 character is encoded on its own.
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

std::string text_part(const std::string& text) {
    try {
        // Serializing through the JSON library escapes quotes and control characters; its dump
        // throws type_error on invalid UTF-8, which is turned into the documented
        // std::invalid_argument.
        return nlohmann::ordered_json{{"text", text}}.dump();
    } catch (const nlohmann::ordered_json::type_error&) {
        throw std::invalid_argument("the text to send is not valid UTF-8");
    }
}

constexpr std::string_view body_head = R"({"contents":[{"role":"user","parts":[)";
constexpr std::string_view body_tail = "]}]}";
constexpr std::string_view inline_head = R"({"inlineData":{"mimeType":)";
constexpr std::string_view data_head = R"(,"data":")";
constexpr std::string_view inline_tail = R"("}})";

// A part as it goes into the body, but for an image's bytes: those are written into the body
// itself, and only their size is known beforehand.
struct PartText {
    std::string json;                   // the whole part, or an image's MIME type as JSON
    const std::string* bytes = nullptr; // the image's bytes, for an image
};

PartText part_text(const Part& part) {
    if (const auto* text = std::get_if<std::string>(&part)) return {text_part(*text)};
    const auto& inline_data = std::get<InlineData>(part);
    return {nlohmann::json(inline_data.mime_type).dump(), &inline_data.data};
}

// Must count exactly what the loop in request_body writes, so that the size check is right and the
// reserved capacity is never outgrown.
std::size_t size_in_body(const PartText& part) {
    if (part.bytes == nullptr) return part.json.size();
    return inline_head.size() + part.json.size() + data_head.size() +
           base64_size(part.bytes->size()) + inline_tail.size();
}

// Rounds up: 20 MiB plus one byte reads as "21 MiB".
std::string mebibytes(std::size_t bytes) {
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB";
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
    std::vector<PartText> texts;
    texts.reserve(parts.size());
    std::size_t size = body_head.size() + body_tail.size();
    for (const Part& part : parts) {
        texts.push_back(part_text(part));
        size += size_in_body(texts.back());
    }
    // Three parts need two commas; no parts leave an empty "parts" list.
    size += parts.empty() ? 0 : parts.size() - 1; // the commas between parts
    if (size > max_request_bytes)
        throw RequestTooLargeError("the request would take " + mebibytes(size) +
                                   ", more than the " + mebibytes(max_request_bytes) +
                                   " the service accepts");
    std::string body;
    body.reserve(size);
    body += body_head;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) body += ',';
        if (texts[i].bytes == nullptr) {
            body += texts[i].json;
            continue;
        }
        body += inline_head;
        body += texts[i].json;
        body += data_head;
        append_base64(*texts[i].bytes, body);
        body += inline_tail;
    }
    body += body_tail;
    return body;
}

} // namespace genai
