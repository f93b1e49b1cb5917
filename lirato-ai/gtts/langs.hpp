#pragma once
// The languages the text-to-speech service speaks, by the codes the service takes.

#include <string>
#include <string_view>

namespace gtts {

// The code sent for `lang`: the code itself when the service speaks it; a regional code the
// service has dropped ("pt-br", "en-us", any case) becomes its language ("pt", "en").
// Throws std::invalid_argument("Language not supported: <lang>") otherwise (case matters).
std::string checked_language(std::string_view lang);

} // namespace gtts
