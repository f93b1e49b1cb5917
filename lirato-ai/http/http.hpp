#pragma once
// HTTP POST over libcurl for the three services. One Client keeps one connection alive between
// requests. Every wait notices Ctrl+C and raises ltsb::KeyboardInterrupt.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct Request {
    std::string url;
    std::vector<std::string> headers; // "Name: value"
    std::string body;
    std::chrono::milliseconds timeout{0}; // 0: no time limit
};

struct Response {
    long status = 0;
    std::string reason; // "Not Found"; from the status line, or the standard phrase
    std::string body;
};

// An address the program refuses to use: not https (nor http to a loopback host), or no address.
struct AddressError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The connection could not be made or broke (no HTTP status came back).
struct ConnectionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The request's time limit ran out.
struct TimeoutError : ConnectionError {
    using ConnectionError::ConnectionError;
};

// Refuses an address that is not https://, unless it is http:// to a loopback host
// (127.0.0.0/8, localhost, [::1]). Throws AddressError naming the address (never its query).
void check_url(std::string_view url);

// `base`, refused as check_url refuses it, with each "name=value" of `fields` added to its query,
// form-encoded, in order. A field may carry a key: the address is named only while `base` is
// checked, never in an error after that.
std::string with_query(std::string_view base, const std::vector<std::string>& fields);

// The standard reason phrase of a status ("Not Found"), or "" when unknown.
std::string_view reason_phrase(long status);

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends the POST and returns whatever status came back; checks the address first.
    // Certificates are always verified. Throws ConnectionError / TimeoutError / KeyboardInterrupt.
    Response post(const Request& request);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace http
