#pragma once
// The voice: espeak-ng ("pt-br") synthesised to samples and played on the shared SDL mixer.
// Every call comes from the program's one thread and returns at once: the texts are made into
// sound on the voice's own thread, a bounded way ahead of what plays on SDL's audio thread.

#include <string_view>

namespace ltsb::host::voice {

// Opens the mixer (counted open, matching an already open layout) and espeak-ng.
// Throws std::runtime_error naming what failed.
void start();
// Stops speech and releases what start() took. Safe when not started.
void stop();
// Queues the text; returns at once. Texts are heard in the order given. No-op when not started.
void speak(std::string_view text);
// Silences the speech in progress, stops the text being made and drops what is queued.
void silence();
// Short tones on the same output: at once, or after what is still to be said.
void beep();
void click();
// The program is about to wait for the user (a key or a line). What was given to speak before
// this is not part of the program's last words: when the program ends (sintFim, or the end of
// the process), it is dropped, and what was given after it plays whole.
void note_input();

} // namespace ltsb::host::voice
