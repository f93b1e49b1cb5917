#pragma once
// The client's own error kinds; all are ordinary errors (std::runtime_error).

#include <stdexcept>
#include <string>
#include <utility>

namespace genai {

// generate_content was given nothing to send; raised before anything else is looked at.
struct EmptyContentsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// No access key was configured; raised before anything is sent.
struct NoApiKeyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The service answered with a failure, or with something that is not a reply.
// what(): "<HTTP status> <STATUS>: <the service's message>", never the key.
class ServiceError : public std::runtime_error {
public:
    // `status_name` is the service's own name for the failure ("NOT_FOUND",
    // "PERMISSION_DENIED"), `reason` the finer one its error details may give
    // ("API_KEY_INVALID"); each empty when the reply gave none.
    ServiceError(long status, const std::string& message, std::string status_name = {},
                 std::string reason = {})
        : std::runtime_error(message), status_(status), status_name_(std::move(status_name)),
          reason_(std::move(reason)) {}
    long status() const { return status_; }
    const std::string& status_name() const { return status_name_; }
    const std::string& reason() const { return reason_; }

private:
    long status_;
    std::string status_name_;
    std::string reason_;
};

// The request would exceed the size the service accepts; refused before it is built.
struct RequestTooLargeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The reply holds no text to give: the prompt or the answer was blocked, or it came back empty
// or in a form that is not text.
struct NoTextError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A successful reply that is not shaped as the service's reply.
struct ReplyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The service stayed unavailable for the whole time budget.
// what(): "Timeout of 600.0s exceeded, last exception: <the last ServiceError>".
struct RetryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace genai
