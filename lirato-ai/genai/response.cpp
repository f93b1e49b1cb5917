// The answer's text, read strictly: one candidate, text parts joined by line feeds, and a clear
// error for each way a reply can hold no text to speak.

#include "genai/errors.hpp"
#include "genai/genai.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace genai {

using nlohmann::json;

namespace {

// The position of each name is its enum number, which enum_name and enum_number both rely on, so
// the order must not change; the same holds for the three arrays below.
constexpr std::array<std::string_view, 11> finish_reasons = {"FINISH_REASON_UNSPECIFIED",
                                                             "STOP",
                                                             "MAX_TOKENS",
                                                             "SAFETY",
                                                             "RECITATION",
                                                             "OTHER",
                                                             "LANGUAGE",
                                                             "BLOCKLIST",
                                                             "PROHIBITED_CONTENT",
                                                             "SPII",
                                                             "MALFORMED_FUNCTION_CALL"};
constexpr std::array<std::string_view, 6> block_reasons = {
    "BLOCK_REASON_UNSPECIFIED", "SAFETY",      "OTHER", "BLOCKLIST",
    "PROHIBITED_CONTENT",       "IMAGE_SAFETY"};
constexpr std::array<std::string_view, 2> languages = {"LANGUAGE_UNSPECIFIED", "PYTHON"};
constexpr std::array<std::string_view, 4> outcomes = {
    "OUTCOME_UNSPECIFIED", "OUTCOME_OK", "OUTCOME_FAILED", "OUTCOME_DEADLINE_EXCEEDED"};

[[noreturn]] void unexpected(const std::string& what) {
    throw ReplyError("unexpected reply from the service: " + what);
}

// Enums come as names; numbers are accepted too (the service sends them on request). Any other
// kind reads as the unspecified value.
template <std::size_t N>
std::string enum_name(const json& value, const std::array<std::string_view, N>& names) {
    // Order matters: the JSON library reads any non-negative integer as unsigned, and
    // is_number_integer is also true for those, so the unsigned case must come first. An unsigned
    // number in range maps to its name (2 gives "MAX_TOKENS"); one out of range, and any negative
    // number, come back as decimal text.
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n < N ? std::string(names[static_cast<std::size_t>(n)]) : std::to_string(n);
    }
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return std::string(names[0]);
}

// The reverse of enum_name: "MAX_TOKENS" gives "2"; a name not in the list, including a number
// already in decimal, comes back unchanged.
template <std::size_t N>
std::string enum_number(const std::string& name, const std::array<std::string_view, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return std::to_string(i);
    return name;
}

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Hands back a reference, either to the element or to one shared null value when the name is
// absent, so callers never copy a subtree and can treat missing and null alike.
const json& member(const json& object, const char* name) {
    static const json missing;
    const auto it = object.find(name);
    return it == object.end() ? missing : *it;
}

// Missing or null reads as empty text; any other non-string kind is a ReplyError naming the
// member.
std::string text_member(const json& object, const char* name) {
    const json& value = member(object, name);
    if (value.is_null()) return {};
    if (!value.is_string()) unexpected(std::string("`") + name + "` is not text");
    return value.get<std::string>();
}

// Missing or null reads as a shared empty list, so loops over it simply do nothing.
const json& array_member(const json& object, const char* name) {
    static const json empty = json::array();
    const json& value = member(object, name);
    if (value.is_null()) return empty;
    if (!value.is_array()) unexpected(std::string("`") + name + "` is not a list");
    return value;
}

std::string no_candidate_message(const json& reply) {
    std::string message = "Invalid operation: The `response.parts` quick accessor requires a "
                          "single candidate, but `response.candidates` is empty.";
    const json& feedback = member(reply, "promptFeedback");
    // The block-reason sentence is added only when promptFeedback is a non-empty object; without
    // blockReason it says "none given".
    if (feedback.is_object() && !feedback.empty()) {
        const json& reason = member(feedback, "blockReason");
        message +=
            " This appears to be caused by a blocked prompt, see "
            "`response.prompt_feedback`: block_reason: " +
            (reason.is_null() ? std::string("none given") : enum_name(reason, block_reasons));
    }
    return message;
}

// A member that should be text, or "?" when it is missing or of another kind.
std::string text_or_unknown(const json& object, const char* name) {
    const json& value = member(object, name);
    return value.is_string() ? value.get<std::string>() : std::string("?");
}

// Ratings that are not objects are skipped; the rest read "<category>: <probability>", with "
// (blocked)" when blocked is true, comma-separated inside brackets, so no ratings give "[]".
std::string safety_ratings(const json& candidate) {
    std::string out;
    for (const json& rating : array_member(candidate, "safetyRatings")) {
        if (!rating.is_object()) continue;
        if (!out.empty()) out += ", ";
        out += text_or_unknown(rating, "category") + ": " + text_or_unknown(rating, "probability");
        const json& blocked = member(rating, "blocked");
        if (blocked.is_boolean() && blocked.get<bool>()) out += " (blocked)";
    }
    return "[" + out + "]";
}

std::string finish_reason_note(const std::string& reason, const json& candidate) {
    if (reason == "SAFETY")
        return " The candidate's safety_ratings are: " + safety_ratings(candidate) + ".";
    if (reason == "RECITATION")
        return " Meaning that the model was reciting from copyrighted material.";
    if (reason == "LANGUAGE") return " Meaning the response was using an unsupported language.";
    if (reason == "SPII") return " SPII - Sensitive Personally Identifiable Information.";
    if (reason == "MALFORMED_FUNCTION_CALL")
        return " The model generated a `FunctionCall` that was invalid.";
    // Every other finish reason, STOP and MAX_TOKENS among them, adds nothing.
    return {};
}

std::string no_parts_message(const json& candidate) {
    // A missing finishReason reads as FINISH_REASON_UNSPECIFIED, giving "... finish_reason is
    // FINISH_REASON_UNSPECIFIED (0).".
    const std::string reason = enum_name(member(candidate, "finishReason"), finish_reasons);
    return "Invalid operation: The `response.text` quick accessor requires the response to "
           "contain a valid `Part`, but none were returned. The candidate's finish_reason is " +
           reason + " (" + enum_number(reason, finish_reasons) + ")." +
           finish_reason_note(reason, candidate);
}

const json& parts_of(const json& candidate) {
    if (!candidate.is_object()) unexpected("a candidate is not an object");
    static const json no_parts = json::array();
    const json& content = member(candidate, "content");
    // A candidate without content counts as one with no parts, which text() reports through
    // no_parts_message.
    if (content.is_null()) return no_parts;
    if (!content.is_object()) unexpected("`content` is not an object");
    return array_member(content, "parts");
}

// Each upper-case letter becomes '_' and its lower-case form: "functionCall" gives
// "function_call".
std::string snake_case(std::string_view camel) {
    std::string out;
    for (const char c : camel) {
        if (std::isupper(static_cast<unsigned char>(c)) != 0) {
            out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
    }
    return out;
}

// The name of what a part carries instead of text ("inline_data", "function_call", ...).
std::string data_kind(const json& part) {
    // The JSON object iterates its keys in sorted order, so the first key left after skipping the
    // three metadata keys names the part; a part with only those keys gives "None".
    for (const auto& [key, value] : part.items()) {
        if (key != "thought" && key != "thoughtSignature" && key != "videoMetadata")
            return snake_case(key);
    }
    return "None";
}

void add_code(const json& code, std::vector<std::string>& texts) {
    const std::string language = lower(enum_name(member(code, "language"), languages));
    const std::string source = text_member(code, "code");
    // An unspecified language gives a bare fence; PYTHON gives "``` python".
    texts.push_back(language == "language_unspecified" ? "```" : "``` " + language);
    // Leading line feeds are dropped; when the code is all line feeds, find_first_not_of gives
    // npos, the min turns it into the size and the line is empty.
    texts.push_back(source.substr(std::min(source.find_first_not_of('\n'), source.size())));
    texts.push_back("```");
}

void add_code_result(const json& result, std::vector<std::string>& texts) {
    std::string outcome = lower(enum_name(member(result, "outcome"), outcomes));
    // A prefix test: "outcome_failed" loses its prefix to read "failed", while a number sent as
    // decimal text keeps its digits.
    if (outcome.rfind("outcome_", 0) == 0) outcome.erase(0, 8);
    // Success and unspecified get a bare fence, so only a failure or timeout is labelled, as in
    // "``` deadline_exceeded".
    texts.push_back(outcome == "ok" || outcome == "unspecified" ? "```" : "``` " + outcome);
    texts.push_back(text_member(result, "output"));
    texts.push_back("```");
}

void add_part(const json& part, std::vector<std::string>& texts) {
    if (!part.is_object()) unexpected("a part is not an object");
    // Checked in this order, so a part holding both text and code is read as text.
    if (part.contains("text")) {
        texts.push_back(text_member(part, "text"));
    } else if (part.contains("executableCode")) {
        add_code(member(part, "executableCode"), texts);
    } else if (part.contains("codeExecutionResult")) {
        add_code_result(member(part, "codeExecutionResult"), texts);
    } else {
        throw NoTextError("Could not convert `part." + data_kind(part) + "` to text.");
    }
}

// Each entry becomes its own line, so a code block's opening fence, body and closing fence come
// out on three lines.
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += '\n';
        out += texts[i];
    }
    return out;
}

} // namespace

// The checks run in order: reply not an object, no candidates, several candidates, a candidate
// with no parts, then each part, where the first part without text throws NoTextError.
std::string GenerateContentResponse::text() const {
    if (!reply_.is_object()) unexpected("not a JSON object");
    const nlohmann::json& candidates = array_member(reply_, "candidates");
    if (candidates.empty()) throw NoTextError(no_candidate_message(reply_));
    if (candidates.size() > 1)
        throw NoTextError(
            "Invalid operation: The `response.parts` quick accessor retrieves the parts for a "
            "single candidate. This response contains multiple candidates, please use "
            "`result.candidates[index].text`.");
    const nlohmann::json& parts = parts_of(candidates[0]);
    if (parts.empty()) throw NoTextError(no_parts_message(candidates[0]));
    std::vector<std::string> texts;
    for (const nlohmann::json& part : parts)
        add_part(part, texts);
    return joined(texts);
}

} // namespace genai
