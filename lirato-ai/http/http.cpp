/*
 * Sends POST requests through libcurl and refuses addresses unless they are https, or http to a
 * loopback host. check_url and with_query parse through curl's URL API, and each Client holds one
 * multi and one easy handle reused by every post. post sets the easy handle's options, then
 * Impl::perform drives the transfer and wakes on the interrupt descriptor so Ctrl+C is noticed.
 * Header and body callbacks write straight into the Response being built.
 */
#include "http/http.hpp"

#include "ltsb/host/interrupt.hpp"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>

namespace http {
namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensure_global() {
    // A function-local static, so curl_global_init runs once, on the first call from any entry
    // point, before any handle exists.
    static const CurlGlobal global;
}

struct UrlHandle {
    CURLU* h = curl_url();
    UrlHandle() {
        // curl_url() runs first as the member initializer; copying is deleted so the handle is
        // cleaned up exactly once.
        if (h == nullptr) throw std::runtime_error("http: out of memory");
    }
    ~UrlHandle() { curl_url_cleanup(h); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;
};

std::string url_part(CURLU* u, CURLUPart part) {
    char* text = nullptr;
    // Any failure or absent part gives "", so an address without a scheme is refused further on.
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || text == nullptr) return {};
    std::string out = text;
    curl_free(text);
    return out;
}

bool is_loopback(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    if (host.rfind("127.", 0) != 0) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c));
    });
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    // Returning a count other than the bytes handed over would make libcurl abort the transfer.
    return size * count;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found").
size_t on_header(char* data, size_t size, size_t count, void* user) {
    const std::string_view line(data, size * count);
    // Each status line clears the reason first, so after an interim response only the last line's
    // phrase remains.
    if (line.rfind("HTTP/", 0) == 0) {
        auto& reason = *static_cast<std::string*>(user);
        reason.clear();
        const auto first = line.find(' ');
        const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        // For "HTTP/1.1 404 Not Found\r\n" the spaces are at 8 and 12, and the rest trims to "Not
        // Found". A line without a phrase leaves it empty for post to fill.
        if (second != std::string_view::npos) {
            std::string_view rest = line.substr(second + 1);
            while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n'))
                rest.remove_suffix(1);
            reason = rest;
        }
    }
    return size * count;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const std::string& h) { list = curl_slist_append(list, h.c_str()); }
};

// Parses `url` into `u`, refusing what check_url refuses.
void parse_checked(const UrlHandle& u, std::string_view url) {
    const std::string text(url);
    // The query may carry a key: it never goes into a message.
    const std::string shown = text.substr(0, text.find('?'));
    if (curl_url_set(u.h, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        throw AddressError("not a valid address: " + shown);
    const std::string scheme = url_part(u.h, CURLUPART_SCHEME);
    if (scheme == "https") return;
    // Any other scheme, or http to a non-loopback host, falls through to the refusal.
    if (scheme == "http" && is_loopback(url_part(u.h, CURLUPART_HOST))) return;
    throw AddressError("refusing an address that is not https: " + shown);
}

} // namespace

void check_url(std::string_view url) {
    ensure_global();
    const UrlHandle u;
    parse_checked(u, url);
}

std::string with_query(std::string_view base, const std::vector<std::string>& fields) {
    ensure_global();
    const UrlHandle u;
    parse_checked(u, base);
    // A field may carry a key: from here on, no message names the address.
    for (const std::string& field : fields)
        if (curl_url_set(u.h, CURLUPART_QUERY, field.c_str(),
                         CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
            throw std::runtime_error("http: cannot build the request address");
    std::string url = url_part(u.h, CURLUPART_URL);
    if (url.empty()) throw std::runtime_error("http: cannot build the request address");
    return url;
}

std::string_view reason_phrase(long status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "";
    }
}

struct Client::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;

    Impl() {
        ensure_global();
        multi = curl_multi_init();
        easy = curl_easy_init();
        if (multi == nullptr || easy == nullptr)
            throw std::runtime_error("http: cannot start libcurl");
    }
    ~Impl() {
        curl_easy_cleanup(easy);
        curl_multi_cleanup(multi);
    }

    // Runs the transfer; wakes on socket activity or Ctrl+C.
    CURLcode perform() {
        curl_multi_add_handle(multi, easy);
        struct Detach {
            CURLM* m;
            CURL* e;
            // Runs on every exit, including throws from check or curl_multi_perform, so the next
            // post can add the easy handle again.
            ~Detach() { curl_multi_remove_handle(m, e); }
        } detach{multi, easy};

        curl_waitfd wake{};
        wake.fd = ltsb::interrupt::wake_fd();
        wake.events = CURL_WAIT_POLLIN;
        int running = 1;
        while (running > 0) {
            ltsb::interrupt::check();
            if (const CURLMcode mc = curl_multi_perform(multi, &running); mc != CURLM_OK)
                throw ConnectionError(std::string("http: ") + curl_multi_strerror(mc));
            if (running == 0) break;
            // With no wake descriptor, the poll simply returns each second, and the loop then
            // checks for an interrupt.
            curl_multi_poll(multi, wake.fd >= 0 ? &wake : nullptr, wake.fd >= 0 ? 1 : 0, 1000,
                            nullptr);
        }
        int left = 0;
        // Only the one easy handle is attached, so the first DONE message is its result; none
        // leaves CURLE_OK.
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE) return msg->data.result;
        }
        return CURLE_OK;
    }
};

Client::Client() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Client::~Client() = default;

Response Client::post(const Request& request) {
    // Checked again here, since the Request's address may not have come from with_query.
    check_url(request.url);
    CURL* e = impl_->easy;
    Response response;
    HeaderList headers;
    for (const auto& h : request.headers)
        headers.add(h);
    headers.add("Expect:"); // no 100-continue round trip for large bodies

    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed: a 3xx comes back as the response, and the request never goes to
    // an address check_url did not see.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Stops libcurl from using signals for its timeouts.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    // libcurl does not copy the body, so `request` must stay alive through perform. The explicit
    // size sends bodies containing NUL bytes whole.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &response.reason);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));

    const CURLcode rc = impl_->perform();
    // Cleared before HeaderList frees the list at return, so the reused easy handle never keeps a
    // pointer to it.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, nullptr);
    // Tested first because TimeoutError is itself a ConnectionError.
    if (rc == CURLE_OPERATION_TIMEDOUT)
        throw TimeoutError(std::string("http: ") + curl_easy_strerror(rc));
    if (rc != CURLE_OK) throw ConnectionError(std::string("http: ") + curl_easy_strerror(rc));
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &response.status);
    if (response.reason.empty()) response.reason = reason_phrase(response.status);
    return response;
}

} // namespace http
