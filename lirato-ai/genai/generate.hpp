#pragma once
// One generateContent call over a given connection: the body, the key, the retry rule.

#include "genai/request.hpp"
#include "genai/retry.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace http {
class Client;
}

namespace genai {

struct Target {
    std::string base_url;   // "https://generativelanguage.googleapis.com"
    std::string model_name; // "models/gemini-flash-latest"
    std::string api_key;
};

// Builds the request and sends it, retrying by the rule of retry.hpp; returns the reply's JSON.
// With no key, throws NoApiKeyError before anything is sent. Blocks.
nlohmann::json generate(http::Client& client, const Target& target, const std::vector<Part>& parts,
                        const retry::Env& env);

} // namespace genai
