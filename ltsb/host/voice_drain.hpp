#pragma once
// Waiting for the voice to finish, beside the calls of voice.hpp (same thread rules).

namespace ltsb::host::voice {

// True while speech given to speak() has not yet been played out. False when not started.
bool speaking();
// Blocks until the queued speech and the tones have been played out, so that a last sentence is
// heard before the voice stops. Waits at most their length and one second more (an output that
// stalled). Throws KeyboardInterrupt on Ctrl+C. Returns at once when not started.
void finish_speech();

} // namespace ltsb::host::voice
