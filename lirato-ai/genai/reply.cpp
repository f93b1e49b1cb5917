#include "genai/reply.hpp"

#include "genai/errors.hpp"
#include "http/json_body.hpp"
#include "settings/mask.hpp"

#include <cstdint>

namespace genai {
namespace {

// How much of a body that is not the service's error reply is shown.
constexpr std::size_t body_excerpt_limit = 200;
// How much of the service's own error message is shown: its messages run to a few hundred
// bytes at most, and the end of a longer one is not worth a screen of standard error.
constexpr std::size_t message_excerpt_limit = 500;

// The start of a text on one line, cut on a character boundary.
std::string excerpt(std::string_view body, std::size_t limit) {
    if (body.size() > limit) {
        std::size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(body[end]) & 0xC0) == 0x80)
            --end;
        body = body.substr(0, end);
    }
    std::string out(body);
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return out;
}

std::string masked(std::string text, std::string_view api_key) {
    return settings::mask_key(std::move(text), api_key, "[key]");
}

std::string status_line(long status, std::string_view reason) {
    return reason.empty() ? std::to_string(status)
                          : std::to_string(status) + " " + std::string(reason);
}

// Google's error body: {"error":{"code":404,"message":"...","status":"NOT_FOUND"}}. Each member
// is read only when it has its kind; anything else stands in for one of the wrong kind.
std::string code_of(long status, const nlohmann::json& error) {
    const auto code = error.find("code");
    if (code != error.end() && code->is_number_unsigned())
        return std::to_string(code->get<std::uint64_t>());
    if (code != error.end() && code->is_number_integer())
        return std::to_string(code->get<std::int64_t>());
    return std::to_string(status);
}

std::string text_of(const nlohmann::json& error, const char* name) {
    const auto member = error.find(name);
    return member != error.end() && member->is_string() ? member->get<std::string>()
                                                        : std::string();
}

std::string google_error_message(long status, std::string_view reason, const nlohmann::json& error,
                                 std::string_view api_key) {
    const std::string name = text_of(error, "status");
    const std::string message = text_of(error, "message");
    return code_of(status, error) + " " + (name.empty() ? std::string(reason) : name) + ": " +
           (message.empty() ? std::string("unknown error")
                            : excerpt(masked(message, api_key), message_excerpt_limit));
}

// The first "reason" among the error's details (google.rpc.ErrorInfo), or "".
std::string detail_reason(const nlohmann::json& error) {
    const auto details = error.find("details");
    if (details == error.end() || !details->is_array()) return {};
    for (const auto& detail : *details) {
        if (!detail.is_object()) continue;
        std::string reason = text_of(detail, "reason");
        if (!reason.empty()) return reason;
    }
    return {};
}

bool is_google_error(const nlohmann::json& reply) {
    if (!reply.is_object()) return false;
    const auto error = reply.find("error");
    return error != reply.end() && error->is_object();
}

} // namespace

nlohmann::json read_reply(long status, std::string_view reason, const std::string& body,
                          std::string_view api_key) {
    http::JsonBody parsed = http::parse_json(body);
    nlohmann::json& reply = parsed.value;
    const bool success = status >= 200 && status < 300;
    if (success && reply.is_object()) return std::move(reply);
    if (!success && is_google_error(reply)) {
        const nlohmann::json& error = *reply.find("error");
        throw ServiceError(status,
                           masked(google_error_message(status, reason, error, api_key), api_key),
                           text_of(error, "status"), detail_reason(error));
    }
    const std::string what = parsed.too_deep        ? "the reply nests too deeply"
                             : reply.is_discarded() ? "the reply is not JSON"
                                                    : "unexpected reply";
    const std::string shown =
        body.empty() ? what + " (empty)"
                     : what + ": " + excerpt(masked(body, api_key), body_excerpt_limit);
    throw ServiceError(status, masked(status_line(status, reason) + ": " + shown, api_key));
}

} // namespace genai
