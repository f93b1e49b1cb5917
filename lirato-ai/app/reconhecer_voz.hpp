#pragma once

#include <optional>
#include <string>

namespace lirato {

// One phrase from the default microphone, transcribed in Brazilian Portuguese: the transcript
// as the service gave it, or nullopt after a recognition failure, whose message it has spoken.
// Blocks until a phrase has been heard (no time limit) and recognised. Any other error
// (the cue "new mensage.mp3" missing, no microphone, a reply that cannot be read) goes up.
std::optional<std::string> reconhecer_voz();

} // namespace lirato
