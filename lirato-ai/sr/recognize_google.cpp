/*
 * Sends a phrase to the speech recognition service and returns its best transcript. The audio is
 * encoded as FLAC and posted with its rate in the Content-Type, and the reply body goes to
 * best_transcript. Connection failures and statuses outside 2xx become RequestError; errors from
 * encoding or reading the reply pass through unchanged.
 */
#include "http/http.hpp"
#include "settings/settings.hpp"
#include "sr/flac.hpp"
#include "sr/google_reply.hpp"
#include "sr/sr.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sr {
namespace {

// The service's address with its query. The key rides in it, so this address is never shown.
std::string request_url(const std::string& base, const std::string& language,
                        const std::string& key) {
    return http::with_query(base,
                            {"client=chromium", "lang=" + language, "key=" + key, "pFilter=0"});
}

// No timeout gives 0, which stands for no limit. A set timeout rounds up to whole milliseconds and
// is never below 1, so 0.0004 s becomes 1 ms rather than no limit.
std::chrono::milliseconds time_limit(const std::optional<double>& seconds) {
    if (!seconds) return std::chrono::milliseconds{0}; // no limit
    const auto ms = static_cast<std::chrono::milliseconds::rep>(std::ceil(*seconds * 1000));
    return std::chrono::milliseconds{std::max<std::chrono::milliseconds::rep>(ms, 1)};
}

// Only ConnectionError is translated; any other exception from the client passes through as it is.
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
    // Any status outside 200–299 fails with the reason phrase alone; the body is not looked at.
    if (response.status < 200 || response.status > 299)
        throw RequestError("recognition request failed: " + response.reason);
    return best_transcript(response.body);
}

} // namespace sr
