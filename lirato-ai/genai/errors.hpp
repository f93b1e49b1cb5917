#pragma once
// The client's own error kinds; both are ordinary errors (std::runtime_error).

#include <stdexcept>
#include <string>

namespace genai {

// The service answered with a failure, or with something that is not a reply.
// what(): "<HTTP status> <STATUS>: <the service's message>", never the key.
class ServiceError : public std::runtime_error {
public:
    ServiceError(long status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    long status() const { return status_; }

private:
    long status_;
};

// The service stayed unavailable for the whole time budget.
// what(): "Timeout of 600.0s exceeded, last exception: <the last ServiceError>".
struct RetryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace genai
