#include "http/http.hpp"
#include "settings/settings.hpp"
#include "sr/flac.hpp"
#include "sr/google_reply.hpp"
#include "sr/sr.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <curl/curl.h>

namespace sr {
namespace {

struct UrlHandle {
    CURLU* h = curl_url();
    UrlHandle() {
        if (h == nullptr) throw std::runtime_error("recognition: out of memory");
    }
    ~UrlHandle() { curl_url_cleanup(h); }
    UrlHandle(const UrlHandle&) = delete;
    UrlHandle& operator=(const UrlHandle&) = delete;
};

// The service's address with its query, each value form-encoded. The key rides in it, so this
// address is never shown: the base address is checked before the key is added, and nothing
// thrown after that names the address.
std::string request_url(const std::string& base, const std::string& language,
                        const std::string& key) {
    http::check_url(base);
    const UrlHandle url;
    if (curl_url_set(url.h, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
        throw std::invalid_argument("not a valid address: " + base);
    for (const std::string& field : {std::string("client=chromium"), "lang=" + language,
                                     "key=" + key, std::string("pFilter=0")}) {
        if (curl_url_set(url.h, CURLUPART_QUERY, field.c_str(),
                         CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
            throw std::runtime_error("recognition: cannot build the request address");
    }
    char* text = nullptr;
    if (curl_url_get(url.h, CURLUPART_URL, &text, 0) != CURLUE_OK || text == nullptr)
        throw std::runtime_error("recognition: cannot build the request address");
    const std::string out = text;
    curl_free(text);
    return out;
}

std::chrono::milliseconds time_limit(const std::optional<double>& seconds) {
    if (!seconds) return std::chrono::milliseconds{0}; // no limit
    const auto ms = static_cast<std::chrono::milliseconds::rep>(std::ceil(*seconds * 1000));
    return std::chrono::milliseconds{std::max<std::chrono::milliseconds::rep>(ms, 1)};
}

http::Response send(const http::Request& request) {
    http::Client client;
    try {
        return client.post(request);
    } catch (const http::ConnectionError& e) {
        throw RequestError(std::string("recognition connection failed: ") + e.what());
    }
}

} // namespace

std::string Recognizer::recognize_google(const AudioData& audio,
                                         const std::string& language) const {
    const http::Request request{
        request_url(settings::recognition_url(), language, settings::recognition_key()),
        {"Content-Type: audio/x-flac; rate=" + std::to_string(audio.sample_rate)},
        encode_flac(audio.samples, audio.sample_rate),
        time_limit(operation_timeout)};
    const http::Response response = send(request);
    if (response.status < 200 || response.status > 299)
        throw RequestError("recognition request failed: " + response.reason);
    return best_transcript(response.body);
}

} // namespace sr
