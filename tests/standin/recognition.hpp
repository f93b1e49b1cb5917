#pragma once
// Replies of the web speech recognition service, for the stand-in server.

#include "standin.hpp"

#include <string>
#include <vector>

namespace standin::recognition {

// The path the stand-in serves; point LIRATO_RECOGNITION_URL at url(server).
inline const std::string PATH = "/speech-api/v2/recognize";
std::string url(const Server& server);

// What the service sends for a recognised phrase: an empty result line, then a line with the
// alternatives (the first with a confidence), each line ended by "\n".
Reply transcript(const std::vector<std::string>& alternatives);
inline Reply transcript(const std::string& text) {
    return transcript(std::vector{text});
}
// What it sends when it made out nothing: one empty result line.
Reply nothing();
// An HTTP error status with the service's HTML error page.
Reply error(int status);

} // namespace standin::recognition
