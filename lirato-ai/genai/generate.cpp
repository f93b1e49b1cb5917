/*
 * Builds the request once and posts it on each retry attempt, changing only its timeout; each
 * reply is read with the key so it can be masked.
 */
#include "genai/generate.hpp"

#include "genai/errors.hpp"
#include "genai/reply.hpp"
#include "http/http.hpp"

namespace genai {

nlohmann::json generate(http::Client& client, const Target& target, const std::vector<Part>& parts,
                        const retry::Env& env) {
    // Built before the key check, so a failure while building the body is raised first.
    std::string body = request_body(parts);
    if (target.api_key.empty())
        throw NoApiKeyError("No API_KEY found: set the GOOGLE_API_KEY (or GEMINI_API_KEY) "
                            "environment variable to the key of the Gemini API.");
    http::Request request{request_url(target.base_url, target.model_name),
                          request_headers(target.api_key),
                          std::move(body),
                          {}};
    return retry::with_retry(
        [&](std::chrono::milliseconds timeout) {
            // Each attempt sets the timeout that the retry rule allows it.
            request.timeout = timeout;
            const http::Response reply = client.post(request);
            return read_reply(reply.status, reply.reason, reply.body, target.api_key);
        },
        env);
}

} // namespace genai
