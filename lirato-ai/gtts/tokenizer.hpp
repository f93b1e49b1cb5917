#pragma once
// How a text is cut into the pieces the text-to-speech service takes, one request each: the
// rules of gTTS 2.5, so that a long answer pauses where that package made it pause.

#include <string>
#include <string_view>
#include <vector>

namespace gtts {

// The service's limit on one piece, in code points.
inline constexpr size_t max_piece_chars = 100;

// The pieces of `text` (UTF-8), in order, each at most max_piece_chars code points: the text
// stripped and cleaned (a space after ? ! ？ ！, "-\n" joined, the full stop of a few
// abbreviations dropped, "Esq." spelt out); then, when longer than the limit, split at
// punctuation, pieces of only punctuation and white space dropped, and long pieces cut at their
// last space before the limit (or at the limit). Empty when nothing is left to say.
std::vector<std::string> tokenize(std::string_view text);

} // namespace gtts
