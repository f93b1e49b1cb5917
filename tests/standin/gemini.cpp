#include "gemini.hpp"

#include <nlohmann/json.hpp>

namespace standin::gemini {
namespace {

using nlohmann::ordered_json;

// Fixed token counts whose total is 4 + 8 = 12.
ordered_json usage() {
    return {{"promptTokenCount", 4}, {"candidatesTokenCount", 8}, {"totalTokenCount", 12}};
}

// Wraps the parts as one model turn with its finish reason and its position in the candidate list.
ordered_json candidate(ordered_json parts, std::string_view finish_reason, int index) {
    return {{"content", {{"parts", std::move(parts)}, {"role", "model"}}},
            {"finishReason", finish_reason},
            {"index", index}};
}

ordered_json text_parts(const std::vector<std::string>& texts) {
    ordered_json out = ordered_json::array();
    for (const auto& t : texts)
        out.push_back({{"text", t}});
    return out;
}

Reply ok(const ordered_json& body) {
    return Reply{200, body.dump()};
}

Reply with_candidates(ordered_json candidates) {
    return ok({{"candidates", std::move(candidates)},
               {"usageMetadata", usage()},
               {"modelVersion", "gemini-flash-latest"}});
}

} // namespace

std::string path(std::string_view model) {
    return "/v1beta/models/" + std::string(model) + ":generateContent";
}

Reply text(std::string_view answer) {
    return parts({std::string(answer)});
}

Reply parts(const std::vector<std::string>& texts) {
    // A single candidate at index 0 that finished with STOP.
    return with_candidates(ordered_json::array({candidate(text_parts(texts), "STOP", 0)}));
}

Reply blocked(std::string_view reason) {
    // Carries promptFeedback and usage but no candidates field at all.
    return ok({{"promptFeedback",
                {{"blockReason", reason},
                 {"safetyRatings", ordered_json::array({{{"category", "HARM_CATEGORY_HARASSMENT"},
                                                         {"probability", "HIGH"},
                                                         {"blocked", true}}})}}},
               {"usageMetadata", usage()}});
}

Reply no_candidates() {
    return ok({{"usageMetadata", usage()}});
}

Reply two_candidates(std::string_view first, std::string_view second) {
    return with_candidates(
        ordered_json::array({candidate(text_parts({std::string(first)}), "STOP", 0),
                             candidate(text_parts({std::string(second)}), "STOP", 1)}));
}

Reply empty_parts(std::string_view finish_reason) {
    // Written out by hand because this candidate also carries safetyRatings, which candidate()
    // does not add.
    return with_candidates(ordered_json::array(
        {{{"content", {{"parts", ordered_json::array()}, {"role", "model"}}},
          {"finishReason", finish_reason},
          {"index", 0},
          {"safetyRatings", ordered_json::array({{{"category", "HARM_CATEGORY_DANGEROUS_CONTENT"},
                                                  {"probability", "HIGH"},
                                                  {"blocked", true}}})}}}));
}

Reply non_text_part() {
    // The only part has no text field, only a functionCall.
    const ordered_json call = {{"functionCall", {{"name", "abrir"}, {"args", {{"x", 1}}}}}};
    return with_candidates(
        ordered_json::array({candidate(ordered_json::array({call}), "STOP", 0)}));
}

Reply error(int code, std::string_view status, std::string_view message) {
    const ordered_json body = {
        {"error", {{"code", code}, {"message", message}, {"status", status}}}};
    // The HTTP status is the same number as the code in the body.
    return Reply{code, body.dump()};
}

Reply key_not_valid() {
    const ordered_json body = {
        {"error",
         {{"code", 400},
          {"message", "API key not valid. Please pass a valid API key."},
          {"status", "INVALID_ARGUMENT"},
          {"details", ordered_json::array(
                          {{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                            {"reason", "API_KEY_INVALID"},
                            {"domain", "googleapis.com"},
                            {"metadata", {{"service", "generativelanguage.googleapis.com"}}}}})}}}};
    return Reply{400, body.dump()};
}

Reply unavailable() {
    return error(503, "UNAVAILABLE", "The model is overloaded. Please try again later.");
}

Reply not_found(std::string_view model) {
    return error(404, "NOT_FOUND",
                 "models/" + std::string(model) +
                     " is not found for API version v1beta, or is not supported for "
                     "generateContent. Call ListModels to see the list of available models and "
                     "their supported methods.");
}

Reply malformed() {
    // Status 200, but the body is HTML with a text/html content type.
    return Reply{200, "<html><body>Bad gateway</body></html>", "text/html"};
}

Reply truncated() {
    // Keeps the first half of a valid text() body. Any proper prefix of a JSON object is unclosed,
    // so the result cannot parse.
    std::string body = text("resposta cortada").body;
    body.resize(body.size() / 2);
    return Reply{200, body};
}

Reply slow(Reply reply, std::chrono::milliseconds delay) {
    // Only the delay changes; status, body and content type stay as they were.
    reply.delay = delay;
    return reply;
}

} // namespace standin::gemini
