#include "genai/genai.hpp"

#include "genai/errors.hpp"
#include "genai/generate.hpp"
#include "genai/request.hpp"
#include "http/http.hpp"
#include "settings/settings.hpp"

namespace genai {
namespace {

// The key handed over by configure(): the one piece of state the client keeps for the process.
std::string& configured_key() {
    static std::string key;
    return key;
}

void refuse_empty(bool empty) {
    // Checked before anything else, as the original client does, so that an empty line fails
    // the same way with or without a key.
    if (empty) throw EmptyContentsError("contents must not be empty");
}

Part to_part(const ContentItem& item) {
    if (const auto* text = std::get_if<std::string>(&item)) return *text;
    // The encoder stops as soon as the image could no longer fit a request: a huge image costs
    // neither the memory of its whole encoded form nor a request the service would refuse.
    try {
        PIL::Encoded encoded = std::get<PIL::Image>(item).encode(max_inline_bytes);
        return InlineData{std::move(encoded.mime_type), std::move(encoded.data)};
    } catch (const PIL::EncodedTooLargeError& e) {
        throw RequestTooLargeError(std::string("the image is too large to send: ") + e.what() +
                                   "; the service accepts at most " +
                                   std::to_string(max_request_bytes >> 20) + " MiB a request");
    }
}

GenerateContentResponse send(http::Client& client, const std::string& model_name,
                             const std::vector<Part>& parts) {
    return GenerateContentResponse(
        generate(client, {settings::gemini_base_url(), model_name, configured_key()}, parts,
                 retry::system_env()));
}

} // namespace

void configure(std::string api_key) {
    configured_key() = std::move(api_key);
}

GenerativeModel::GenerativeModel(std::string model_name)
    : model_name_(model_name.find('/') == std::string::npos ? "models/" + model_name
                                                            : std::move(model_name)),
      client_(std::make_shared<http::Client>()) {}

GenerateContentResponse GenerativeModel::generate_content(const std::string& text) const {
    refuse_empty(text.empty());
    return send(*client_, model_name_, {text});
}

GenerateContentResponse
GenerativeModel::generate_content(const std::vector<ContentItem>& items) const {
    refuse_empty(items.empty());
    std::vector<Part> parts;
    parts.reserve(items.size());
    for (const auto& item : items)
        parts.push_back(to_part(item));
    return send(*client_, model_name_, parts);
}

} // namespace genai
