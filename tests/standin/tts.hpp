#pragma once
// Replies of the text-to-speech (batchexecute) endpoint, and what a recorded request asked for.

#include "standin.hpp"

#include <string>

namespace standin::tts {

// The path the stand-in serves; point LIRATO_TTS_URL at url(server).
inline const std::string PATH = "/_/TranslateWebserverUi/data/batchexecute";
std::string url(const Server& server);

// A 200 reply carrying `mp3` (any bytes) base64-encoded, in the endpoint's framed form: the
// ")]}'" guard, then length-prefixed JSON chunks, the first holding the call's result.
Reply audio(const std::string& mp3);
// A 200 reply whose call came back without audio (a null result).
Reply no_audio();
// An HTTP error status with an HTML error page.
Reply error(int status);

// The piece of text and the language a recorded request asked to speak, read back from its
// "f.req" form field. Throws std::runtime_error when the body is not such a request.
struct Piece {
    std::string text;
    std::string lang;
};
Piece piece(const Recorded& request);

} // namespace standin::tts
