#include "genai/reply.hpp"

#include "genai/errors.hpp"
#include "settings/mask.hpp"

namespace genai {
namespace {

constexpr std::size_t excerpt_limit = 200;

// The start of a body on one line, cut on a character boundary.
std::string excerpt(std::string_view body) {
    if (body.size() > excerpt_limit) {
        std::size_t end = excerpt_limit;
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

// Google's error body: {"error":{"code":404,"message":"...","status":"NOT_FOUND"}}.
std::string google_error_message(long status, std::string_view reason,
                                 const nlohmann::json& error) {
    const auto code = error.value("code", nlohmann::json(status));
    const auto name = error.value("status", nlohmann::json(std::string(reason)));
    const auto message = error.value("message", nlohmann::json("unknown error"));
    const auto as_text = [](const nlohmann::json& j) {
        return j.is_string() ? j.get<std::string>() : j.dump();
    };
    return as_text(code) + " " + as_text(name) + ": " + as_text(message);
}

// The value of `name` when it is text, else "".
std::string text_of(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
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
    return reply.is_object() && reply.contains("error") && reply["error"].is_object();
}

} // namespace

nlohmann::json read_reply(long status, std::string_view reason, const std::string& body,
                          std::string_view api_key) {
    nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
    const bool success = status >= 200 && status < 300;
    if (success && reply.is_object()) return reply;
    if (!success && is_google_error(reply)) {
        const nlohmann::json& error = reply["error"];
        throw ServiceError(status, masked(google_error_message(status, reason, error), api_key),
                           text_of(error, "status"), detail_reason(error));
    }
    const std::string what = reply.is_discarded() ? "the reply is not JSON" : "unexpected reply";
    const std::string shown =
        body.empty() ? what + " (empty)" : what + ": " + excerpt(masked(body, api_key));
    throw ServiceError(status, masked(status_line(status, reason) + ": " + shown, api_key));
}

} // namespace genai
