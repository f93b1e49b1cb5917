/*
 * Reads each setting from the environment at the moment it is asked for, so a variable changed
 * while the program runs is seen on the next call; an unset and an empty variable are treated
 * alike.
 */
#include "settings/settings.hpp"

#include <cstdlib>
#include <string_view>

namespace settings {
namespace {

// An empty value counts as unset, so a variable exported as "" still gives `fallback`.
std::string env_or(const char* name, std::string_view fallback) {
    const char* v = std::getenv(name);
    return (v != nullptr && *v != '\0') ? std::string(v) : std::string(fallback);
}

// Only trailing '\n' and '\r' are removed; spaces and leading characters stay in the key.
std::string trimmed_key(const char* name) {
    std::string key = env_or(name, "");
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r'))
        key.pop_back();
    return key;
}

// Strips every trailing '/', so "x//" becomes "x" and "/" becomes "".
std::string without_trailing_slash(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

// A GOOGLE_API_KEY made only of line breaks trims to "" and so falls through to GEMINI_API_KEY.
std::string gemini_api_key() {
    std::string key = trimmed_key("GOOGLE_API_KEY");
    return key.empty() ? trimmed_key("GEMINI_API_KEY") : key;
}

std::string gemini_model() {
    return env_or("GEMINI_MODEL", "gemini-flash-latest");
}

std::string gemini_base_url() {
    return without_trailing_slash(
        env_or("GOOGLE_GEMINI_BASE_URL", "https://generativelanguage.googleapis.com"));
}

std::string recognition_key() {
    return trimmed_key("LIRATO_RECOGNITION_KEY");
}

std::string recognition_url() {
    return env_or("LIRATO_RECOGNITION_URL", "https://www.google.com/speech-api/v2/recognize");
}

std::string tts_url() {
    return env_or("LIRATO_TTS_URL",
                  "https://translate.google.com/_/TranslateWebserverUi/data/batchexecute");
}

} // namespace settings
