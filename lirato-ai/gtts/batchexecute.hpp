#pragma once
// The one call of Google Translate's batchexecute endpoint that speaks a text: the request body
// for one piece and the audio in the reply.

#include <optional>
#include <string>
#include <string_view>

namespace gtts {

// The form body for one piece: "f.req=" and the percent-encoded RPC envelope
// [[["jQ1olc","[<text>,<lang>,null,\"null\"]",null,"generic"]]], then "&". JSON escapes every
// non-ASCII character as \uXXXX (lower-case hex), as the endpoint's own clients send it.
std::string request_body(std::string_view text, std::string_view lang);

// The MP3 bytes of a reply body: the base64 audio of every line that carries the call, in
// order. nullopt when no line carries audio (the call is missing, its payload is null, or the
// audio is empty).
std::optional<std::string> audio_from_reply(std::string_view body);

} // namespace gtts
