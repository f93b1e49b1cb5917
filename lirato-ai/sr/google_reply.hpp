#pragma once
// Reading the web speech recognition service's reply.

#include <string>
#include <string_view>

namespace sr {

// The reply is one JSON object per line, each with a "result" list; the first line whose list is
// not empty holds the answer, and its first alternative's transcript is the best one (the
// service puts it first). Throws UnknownValueError when no line holds a transcript, and
// ReplyError when a line is not such an object.
std::string best_transcript(std::string_view body);

} // namespace sr
