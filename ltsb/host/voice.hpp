#pragma once
// The voice: espeak-ng ("pt-br") synthesised to samples and played on the shared SDL mixer.
// Every call runs on the program's one thread; playback happens on SDL's audio thread.

#include <string_view>

namespace ltsb::host::voice {

// Opens the mixer (counted open, matching an already open layout) and espeak-ng.
// Throws std::runtime_error naming what failed.
void start();
// Stops speech and releases what start() took. Safe when not started.
void stop();
// Queues the text; returns at once. Texts are heard in the order given. No-op when not started.
void speak(std::string_view text);
// Silences the speech in progress and drops what is queued.
void silence();
// Short tones, played at once on the same output.
void beep();
void click();

} // namespace ltsb::host::voice
