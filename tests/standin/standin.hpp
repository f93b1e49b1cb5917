#pragma once
// The stand-in for Google's services in tests: an HTTP server on 127.0.0.1 that answers each
// path with scripted replies and records every request. Started and stopped by the test.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace standin {

struct Recorded {
    std::string method;
    std::string path;  // without the query
    std::string query; // the raw query string, without '?'
    std::map<std::string, std::string> params;  // decoded query parameters
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
    int remote_port = 0; // tells connections apart: the same port means a reused connection
};

struct Reply {
    int status = 200;
    std::string body;
    std::string content_type = "application/json; charset=UTF-8";
    std::chrono::milliseconds delay{0}; // before the reply is sent
};

using Handler = std::function<Reply(const Recorded&)>;

class Server {
public:
    // Listens on 127.0.0.1 at a free port, serving from its own thread.
    Server();
    // Stops serving and joins the thread.
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string base_url() const;

    // Replies for `path`, used in order; the last one is repeated once the others are used.
    void script(const std::string& path, std::vector<Reply> replies);
    // A handler decides the reply for `path` (takes the place of a script).
    void handle(const std::string& path, Handler handler);

    // Every request so far, in arrival order; or only those for `path`.
    std::vector<Recorded> requests() const;
    std::vector<Recorded> requests(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

} // namespace standin
