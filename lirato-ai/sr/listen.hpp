#pragma once
// Phrase detection, apart from any device: a pure function over a source of sample buffers.

#include "sr/sr.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace sr {

// Gives the next buffer of 16-bit mono samples; an empty buffer means the stream has ended.
using BufferSource = std::function<std::vector<std::int16_t>()>;

// Energy of a buffer: the root-mean-square of its samples, truncated to a whole number (0 for an
// empty buffer).
int rms(std::span<const std::int16_t> samples);

// The recogniser's durations turned into whole buffers of `chunk` frames at `sample_rate`,
// each rounded up.
struct BufferCounts {
    double seconds_per_buffer = 0;
    int pause = 0;        // quiet buffers that end a phrase once exceeded
    int phrase = 0;       // least buffers of speech that make a phrase
    int non_speaking = 0; // quiet buffers kept before and after a phrase
};
BufferCounts buffer_counts(const Recognizer& settings, int sample_rate, int chunk);

struct Phrase {
    std::vector<std::int16_t> samples;
    double energy_threshold = 0; // the threshold when the phrase began
};

// Reads buffers until one phrase has been heard and returns it, with at most the non-speaking
// buffers of quiet before and after it. The threshold follows the room only while waiting for
// speech; too short a sound is dropped and the waiting goes on. Returns what it has when the
// source ends. Throws std::invalid_argument unless pause >= non_speaking >= 0 and the rate and
// chunk are positive. Blocks as long as `read` does; whatever `read` throws passes through.
Phrase detect_phrase(const Recognizer& settings, int sample_rate, int chunk,
                     const BufferSource& read);

} // namespace sr
