#include "sr/google_reply.hpp"

#include "sr/sr.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace sr {
namespace {

using nlohmann::json;

struct UnreadableReply : ReplyError {
    explicit UnreadableReply(const std::string& why)
        : ReplyError("recognition reply cannot be read: " + why) {}
};

UnknownValueError nothing_recognised() {
    return UnknownValueError("recognition: nothing usable was recognised");
}

const json& results_of(const json& line) {
    if (!line.is_object() || !line.contains("result"))
        throw UnreadableReply("a line has no \"result\"");
    const json& results = line["result"];
    if (!results.is_array()) throw UnreadableReply("\"result\" is not a list");
    return results;
}

// The first result of the first line that has one; lines are separated by "\n" and empty
// lines skipped.
std::optional<json> first_result(std::string_view body) {
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (line.empty()) continue;
        const json parsed = json::parse(line, nullptr, false);
        if (parsed.is_discarded()) throw UnreadableReply("a line is not JSON");
        const json& results = results_of(parsed);
        if (!results.empty()) return results.front();
    }
    return std::nullopt;
}

std::string transcript_of(const json& result) {
    if (!result.is_object()) throw UnreadableReply("a result is not an object");
    const auto alternatives = result.find("alternative");
    if (alternatives == result.end()) throw nothing_recognised();
    if (!alternatives->is_array()) throw UnreadableReply("\"alternative\" is not a list");
    if (alternatives->empty()) throw nothing_recognised();
    const json& best = alternatives->front();
    if (!best.is_object()) throw UnreadableReply("an alternative is not an object");
    const auto transcript = best.find("transcript");
    if (transcript == best.end()) throw nothing_recognised();
    if (!transcript->is_string()) throw UnreadableReply("a transcript is not text");
    return transcript->get<std::string>();
}

} // namespace

std::string best_transcript(std::string_view body) {
    const std::optional<json> result = first_result(body);
    if (!result) throw nothing_recognised();
    return transcript_of(*result);
}

} // namespace sr
