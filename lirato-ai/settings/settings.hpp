#pragma once
// The program's settings, read from the environment when asked. Keys are never printed.

#include <string>

namespace settings {

// GOOGLE_API_KEY, else GEMINI_API_KEY; trailing CR/LF trimmed; "" when unset or empty.
std::string gemini_api_key();
// GEMINI_MODEL, else "gemini-flash-latest" (the service's name for its current Flash model).
std::string gemini_model();
// GOOGLE_GEMINI_BASE_URL, else "https://generativelanguage.googleapis.com" (no trailing '/').
std::string gemini_base_url();
// LIRATO_RECOGNITION_KEY, trimmed like the model key; "" when unset.
std::string recognition_key();
// LIRATO_RECOGNITION_URL, else "https://www.google.com/speech-api/v2/recognize".
std::string recognition_url();
// LIRATO_TTS_URL, else "https://translate.google.com/_/TranslateWebserverUi/data/batchexecute".
std::string tts_url();

} // namespace settings
