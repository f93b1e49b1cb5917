/*
 * Checks a language code against the table of codes the service speaks, after mapping retired
 * regional codes to their language. The fallback lookup compares a lower-cased copy, but the table
 * lookup is exact, so "EN-us" becomes "en" while "EN" is refused. Since fallbacks are tried first,
 * "fr-CA" and "pt-PT" become "fr" and "pt".
 */
#include "gtts/langs.hpp"

#include <algorithm>
#include <array>
#include <glib.h>
#include <memory>
#include <stdexcept>
#include <utility>

namespace gtts {
namespace {

// The codes of gTTS 2.5's table (its generated list and the extras it adds).
constexpr std::array<std::string_view, 72> languages{
    "af", "am", "ar",    "bg", "bn", "bs", "ca", "cs",    "cy",  "da",    "de",    "el",
    "en", "eo", "es",    "et", "eu", "fi", "fr", "fr-CA", "gl",  "gu",    "ha",    "hi",
    "hr", "hu", "hy",    "id", "is", "it", "iw", "ja",    "jw",  "km",    "kn",    "ko",
    "la", "lt", "lv",    "mk", "ml", "mr", "ms", "my",    "ne",  "nl",    "no",    "pa",
    "pl", "pt", "pt-PT", "ro", "ru", "si", "sk", "sq",    "sr",  "su",    "sv",    "sw",
    "ta", "te", "th",    "tl", "tr", "uk", "ur", "vi",    "yue", "zh-CN", "zh-TW", "zh"};

// Regional codes the package once took and now maps to their language, compared in lower case.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> fallbacks{
    {{"en-us", "en"},   {"en-ca", "en"}, {"en-uk", "en"}, {"en-gb", "en"}, {"en-au", "en"},
     {"en-gh", "en"},   {"en-in", "en"}, {"en-ie", "en"}, {"en-nz", "en"}, {"en-ng", "en"},
     {"en-ph", "en"},   {"en-za", "en"}, {"en-tz", "en"}, {"fr-ca", "fr"}, {"fr-fr", "fr"},
     {"pt-br", "pt"},   {"pt-pt", "pt"}, {"es-es", "es"}, {"es-us", "es"}, {"zh-cn", "zh-CN"},
     {"zh-tw", "zh-TW"}}};

std::string ascii_lower(std::string_view text) {
    // g_ascii_strdown takes the length, so the view need not end in a NUL. Only ASCII letters
    // change, and g_free releases the copy once the result string holds it.
    const std::unique_ptr<gchar, decltype(&g_free)> lower(
        g_ascii_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
    return lower.get();
}

std::string_view after_fallback(std::string_view lang) {
    const std::string lower = ascii_lower(lang);
    for (const auto& [from, to] : fallbacks)
        if (lower == from) return to;
    // Gives back the caller's view, never the local lower-cased string, so the result cannot
    // outlive its storage.
    return lang;
}

} // namespace

std::string checked_language(std::string_view lang) {
    const std::string_view code = after_fallback(lang);
    // The error names the caller's spelling, not the code after fallback.
    if (std::find(languages.begin(), languages.end(), code) == languages.end())
        throw std::invalid_argument("Language not supported: " + std::string(lang));
    return std::string(code);
}

} // namespace gtts
