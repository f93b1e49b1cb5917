/*
 * Reads the recognition reply line by line and returns the first transcript it holds. Failures
 * fall into two kinds: UnreadableReply, a ReplyError, when the reply breaks the expected shape,
 * and UnknownValueError when the shape holds but carries no transcript. first_transcript walks the
 * lines, results_of checks each line's "result" list, and transcript_of takes the first
 * alternative of a result.
 */
#include "sr/google_reply.hpp"

#include "http/json_body.hpp"
#include "sr/sr.hpp"

#include <nlohmann/json.hpp>
#include <optional>

namespace sr {
namespace {

using nlohmann::json;

// Derived from ReplyError, so callers catch it as one without knowing this type.
struct UnreadableReply : ReplyError {
    explicit UnreadableReply(const std::string& why)
        : ReplyError("recognition reply cannot be read: " + why) {}
};

UnknownValueError nothing_recognised() {
    return UnknownValueError("recognition: nothing usable was recognised");
}

// A line that is valid JSON but not an object is reported as lacking "result".
const json& results_of(const json& line) {
    const auto results = line.is_object() ? line.find("result") : line.end();
    if (results == line.end()) throw UnreadableReply("a line has no \"result\"");
    if (!results->is_array()) throw UnreadableReply("\"result\" is not a list");
    return *results;
}

// An absent "alternative" list, an empty one, or a missing transcript means nothing was
// recognised; a value of the wrong type means the reply is unreadable.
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

// The transcript of the first result of the first line that has one; lines are separated by
// "\n" and empty lines skipped. Each line's value is read where it lies, never copied.
std::optional<std::string> first_transcript(std::string_view body) {
    while (!body.empty()) {
        const std::size_t end = body.find('\n');
        const std::string_view line = body.substr(0, end);
        // With no '\n' left, the rest is the last line and body becomes empty, so a trailing '\n'
        // simply ends the loop.
        body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
        if (line.empty()) continue;
        const http::JsonBody parsed = http::parse_json(line);
        if (parsed.too_deep) throw UnreadableReply("a line nests too deeply");
        if (parsed.value.is_discarded()) throw UnreadableReply("a line is not JSON");
        const json& results = results_of(parsed.value);
        // Returns at the first non-empty list, so later lines are never parsed.
        if (!results.empty()) return transcript_of(results.front());
    }
    return std::nullopt;
}

} // namespace

std::string best_transcript(std::string_view body) {
    const std::optional<std::string> transcript = first_transcript(body);
    // An empty body, or lines whose lists are all empty, end here as nothing recognised.
    if (!transcript) throw nothing_recognised();
    return *transcript;
}

} // namespace sr
