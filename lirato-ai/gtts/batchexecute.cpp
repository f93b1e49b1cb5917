#include "gtts/batchexecute.hpp"

#include <curl/curl.h>
#include <glib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace gtts {
namespace {

constexpr std::string_view rpc_id = "jQ1olc";

std::string compact_ascii_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', /*ensure_ascii=*/true);
}

// Percent-encodes all but letters, digits, "-._~" and "/" (upper-case hex).
std::string percent_encode(std::string_view text) {
    const std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size())), &curl_free);
    if (!escaped) throw std::runtime_error("gtts: cannot encode the request");
    // libcurl also escapes "/", which the endpoint's clients leave as it is.
    std::string out;
    for (std::string_view rest = escaped.get(); !rest.empty();) {
        if (rest.substr(0, 3) == "%2F") {
            out += '/';
            rest.remove_prefix(3);
        } else {
            out += rest.front();
            rest.remove_prefix(1);
        }
    }
    return out;
}

// Lines split at "\n", "\r\n" or "\r".
template <typename F> void for_each_line(std::string_view body, F&& visit) {
    while (!body.empty()) {
        const size_t end = body.find_first_of("\r\n");
        visit(body.substr(0, end));
        if (end == std::string_view::npos) return;
        const bool crlf = body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n';
        body.remove_prefix(end + (crlf ? 2 : 1));
    }
}

// The text between `jQ1olc","[\"` and the last `\"]` after it, as the call's clients read it
// (the compact form only, no space after the commas).
std::optional<std::string_view> payload_of(std::string_view line) {
    constexpr std::string_view open = R"(jQ1olc","[\")";
    constexpr std::string_view close = R"(\"])";
    const size_t start = line.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view rest = line.substr(start + open.size());
    const size_t end = rest.rfind(close);
    if (end == std::string_view::npos) return std::nullopt;
    return rest.substr(0, end);
}

// Base64 as the clients decode it: characters outside the alphabet are skipped.
std::string base64_decode(std::string_view text) {
    const std::string copy(text); // g_base64_decode wants a NUL-terminated string
    gsize size = 0;
    const std::unique_ptr<guchar, decltype(&g_free)> bytes(g_base64_decode(copy.c_str(), &size),
                                                           &g_free);
    return {reinterpret_cast<const char*>(bytes.get()), size};
}

} // namespace

std::string request_body(std::string_view text, std::string_view lang) {
    const nlohmann::json inner = {std::string(text), std::string(lang), nullptr, "null"};
    const nlohmann::json envelope =
        nlohmann::json::array({nlohmann::json::array({nlohmann::json::array(
            {std::string(rpc_id), compact_ascii_json(inner), nullptr, "generic"})})});
    return "f.req=" + percent_encode(compact_ascii_json(envelope)) + "&";
}

std::optional<std::string> audio_from_reply(std::string_view body) {
    std::string audio;
    bool missing = false;
    for_each_line(body, [&](std::string_view line) {
        if (line.find(rpc_id) == std::string_view::npos) return;
        if (const auto payload = payload_of(line)) {
            audio += base64_decode(*payload);
        } else {
            missing = true;
        }
    });
    if (missing || audio.empty()) return std::nullopt;
    return audio;
}

} // namespace gtts
