#include "genai/genai.hpp"

#include <stdexcept>

namespace genai {
namespace {
std::string& stored_key() {
    static std::string key;
    return key;
}
} // namespace

void configure(std::string api_key) { stored_key() = std::move(api_key); }

GenerativeModel::GenerativeModel(std::string model_name)
    : model_name_(model_name.find('/') == std::string::npos ? "models/" + model_name
                                                            : std::move(model_name)) {}

std::string GenerateContentResponse::text() const {
    throw std::runtime_error("genai: not available yet");
}

GenerateContentResponse GenerativeModel::generate_content(const std::string&) const {
    throw std::runtime_error("genai: not available yet");
}

GenerateContentResponse GenerativeModel::generate_content(const std::vector<ContentItem>&) const {
    throw std::runtime_error("genai: not available yet");
}

} // namespace genai
