#pragma once
// Client of Google's generative-model service: the REST form of generateContent.

#include "image/image.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace http {
class Client;
}

namespace genai {

// Stores the access key for later requests; sends nothing.
void configure(std::string api_key);

// One item of a request's single user turn: a text or an image.
using ContentItem = std::variant<std::string, PIL::Image>;

class GenerateContentResponse {
public:
    explicit GenerateContentResponse(nlohmann::json reply) : reply_(std::move(reply)) {}
    // The text parts of the one candidate, joined by "\n". Throws NoTextError when the reply
    // holds none to give (blocked prompt, no or several candidates, no parts, a part that is not
    // text), ReplyError when it is not shaped as a reply.
    std::string text() const;

private:
    nlohmann::json reply_;
};

class GenerativeModel {
public:
    // A name without '/' gets "models/" in front. Sends nothing. The model keeps one HTTP
    // connection for all its requests (copies share it); not for use from two threads at once.
    explicit GenerativeModel(std::string model_name);
    const std::string& model_name() const { return model_name_; }

    // One request whose only content is one user turn with these parts, in order. Blocks until
    // the whole answer has come (retrying 503 within 600 s). Throws EmptyContentsError before
    // anything else, NoApiKeyError, ServiceError, RetryError, http::ConnectionError (errors.hpp),
    // or ltsb::KeyboardInterrupt on Ctrl+C.
    GenerateContentResponse generate_content(const std::string& text) const;
    GenerateContentResponse generate_content(const std::vector<ContentItem>& items) const;

private:
    std::string model_name_;
    std::shared_ptr<http::Client> client_;
};

} // namespace genai
