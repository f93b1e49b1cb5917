#include "standin.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <stdexcept>
#include <thread>

namespace standin {

struct Server::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<Recorded> log;
    std::map<std::string, std::deque<Reply>> scripts;
    std::map<std::string, Handler> handlers;

    // Logs first, so even unscripted paths show up in requests(). A handler takes precedence over
    // a script. Script replies are popped only while more remain, so {A, B} answers A, B, B, ...
    // An unknown path or an empty script gets a JSON 404.
    Reply reply_for(const Recorded& r) {
        Handler handler;
        {
            std::lock_guard lock(mutex);
            log.push_back(r);
            if (auto h = handlers.find(r.path); h != handlers.end()) {
                handler = h->second;
            } else if (auto s = scripts.find(r.path); s != scripts.end() && !s->second.empty()) {
                Reply reply = s->second.front();
                if (s->second.size() > 1) s->second.pop_front();
                return reply;
            } else {
                return Reply{404, R"({"error":{"code":404,"message":"no script for this path","status":"NOT_FOUND"}})"};
            }
        }
        // Called after the lock is released, so a slow handler does not block other requests and
        // may itself call requests() without deadlock.
        return handler(r);
    }
};

Server::Server() : impl_(std::make_unique<Impl>()) {
    // Replies go out at once, as a real service's do: without it, Nagle holds the body of every
    // reply on a reused connection behind the client's delayed ACK (40 ms a request).
    impl_->server.set_tcp_nodelay(true);
    // Keep-alive lets a client reuse connections, which tests can see as a repeated remote_port;
    // payloads may be up to 64 MiB (64 << 20).
    impl_->server.set_keep_alive_max_count(1000);
    impl_->server.set_keep_alive_timeout(30);
    impl_->server.set_payload_max_length(64u << 20);
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        Recorded r;
        r.method = req.method;
        r.path = req.path;
        // req.path has no query, so the raw query is cut from the full target.
        if (const auto q = req.target.find('?'); q != std::string::npos)
            r.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.params) r.params[k] = v;
        for (const auto& [k, v] : req.headers) {
            std::string name = k;
            // Header names are lower-cased so that tests can look them up in one form.
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            r.headers[name] = v;
        }
        r.body = req.body;
        r.remote_port = req.remote_port;
        const Reply reply = impl_->reply_for(r);
        // The delay runs on the serving thread, outside the mutex.
        if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
        res.status = reply.status;
        res.set_content(reply.body, reply.content_type);
    };
    impl_->server.Post(".*", serve);
    impl_->server.Get(".*", serve);
    // A result of zero or less means no port could be bound.
    port_ = impl_->server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("stand-in: cannot listen on 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Server::~Server() {
    // stop makes listen_after_bind return, so join cannot hang.
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string Server::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void Server::script(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(impl_->mutex);
    // Removing the handler lets the new script take effect for this path.
    impl_->handlers.erase(path);
    impl_->scripts[path] = std::deque<Reply>(replies.begin(), replies.end());
}

void Server::handle(const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // Removing the script stops it from being used for this path.
    impl_->scripts.erase(path);
    impl_->handlers[path] = std::move(handler);
}

std::vector<Recorded> Server::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy, so the caller may read it while requests keep arriving.
    return impl_->log;
}

std::vector<Recorded> Server::requests(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<Recorded> out;
    std::copy_if(impl_->log.begin(), impl_->log.end(), std::back_inserter(out),
                 [&](const Recorded& r) { return r.path == path; });
    return out;
}

} // namespace standin
