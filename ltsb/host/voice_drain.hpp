#pragma once
// Waiting for the voice to finish, beside the calls of voice.hpp (same thread rules).

namespace ltsb::host::voice {

// True while speech given to speak() has not yet been played out. False when not started.
bool speaking();
// Lets the program's last words be heard before the voice stops: drops what was given before
// the program last waited for the user (see note_input()), then blocks until the rest has been
// made and played, or until the output has mixed nothing for a second. Throws KeyboardInterrupt
// on Ctrl+C. Returns at once when not started.
void finish_speech();

} // namespace ltsb::host::voice
