#pragma once
// Replies of the generative-model service's generateContent, as the stand-in plays them.

#include "standin.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace standin::gemini {

// "/v1beta/models/gemini-flash-latest:generateContent" for "gemini-flash-latest".
std::string path(std::string_view model = "gemini-flash-latest");

// One candidate holding one text part.
Reply text(std::string_view answer);
// One candidate holding several text parts.
Reply parts(const std::vector<std::string>& texts);
// No candidates; the prompt was blocked for `reason`.
Reply blocked(std::string_view reason = "SAFETY");
// No candidates and no feedback.
Reply no_candidates();
// Two candidates, one text each.
Reply two_candidates(std::string_view first, std::string_view second);
// One candidate with an empty list of parts and this finish reason.
Reply empty_parts(std::string_view finish_reason = "SAFETY");
// One candidate whose only part is a function call.
Reply non_text_part();
// A Google-style error: {"error":{"code":..,"message":..,"status":..}} with that HTTP status.
Reply error(int code, std::string_view status, std::string_view message);
// 400 INVALID_ARGUMENT for a key the service does not know, with its ErrorInfo reason
// "API_KEY_INVALID".
Reply key_not_valid();
// 503 UNAVAILABLE "The model is overloaded. Please try again later."
Reply unavailable();
// 404 NOT_FOUND for a retired or unknown model.
Reply not_found(std::string_view model = "gemini-flash-latest");
// A 200 reply whose body is not JSON, and one whose JSON is cut short.
Reply malformed();
Reply truncated();
// The same reply, sent after `delay`.
Reply slow(Reply reply, std::chrono::milliseconds delay);

} // namespace standin::gemini
