#pragma once
// The mixer's music stream: one MP3 at a time, played from memory.

#include <istream>

namespace mixer::music {

// Makes the rest of `in` (from its read position to its end) the stream's content, replacing
// (and stopping) what was there. The stream keeps its own copy of the bytes for as long as it
// plays them, so `in` may go at once. Nothing touches the disk. Throws mixer::error when
// the bytes are not audio the mixer can decode.
void load(std::istream& in);

// Plays the loaded content once from its start and returns at once.
// Throws mixer::error when nothing is loaded or the mixer cannot play it.
void play();

// True while the stream is playing.
bool get_busy();

// Blocks, without spinning, until the stream has stopped playing; returns at once when it is
// not playing. Wakes when playback ends and at short intervals to take Ctrl+C, which raises
// ltsb::KeyboardInterrupt.
void wait();

} // namespace mixer::music
