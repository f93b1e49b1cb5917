#pragma once
// The client's own error kinds; both are ordinary errors (std::runtime_error).

#include <stdexcept>
#include <string>
#include <utility>

namespace genai {

// The service answered with a failure, or with something that is not a reply.
// what(): "<HTTP status> <STATUS>: <the service's message>", never the key.
class ServiceError : public std::runtime_error {
public:
    // `status_name` is the service's own name for the failure ("NOT_FOUND",
    // "PERMISSION_DENIED"), empty when the reply gave none.
    ServiceError(long status, const std::string& message, std::string status_name = {})
        : std::runtime_error(message), status_(status), status_name_(std::move(status_name)) {}
    long status() const { return status_; }
    const std::string& status_name() const { return status_name_; }

private:
    long status_;
    std::string status_name_;
};

// The request would exceed the size the service accepts; refused before it is built.
struct RequestTooLargeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The service stayed unavailable for the whole time budget.
// what(): "Timeout of 600.0s exceeded, last exception: <the last ServiceError>".
struct RetryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace genai
