#pragma once
// espeak-ng as a sample source: text in, 16-bit mono samples out, on the caller's thread; one
// synthesis at a time, whichever thread asks.
//
// It runs in synchronous mode, never in its own playback mode: that mode reports success with
// no sound device, plays on a second stream beside the program's mixer, and cannot be heard in
// the tests' recordings.

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace ltsb::host {

class SpeechEngine {
public:
    // The process's one engine, voice "pt-br". The first call initialises espeak-ng; when that
    // fails, this and every later call throw std::runtime_error naming the cause (missing data,
    // missing voice). espeak-ng 1.51 hangs when terminated a second time in one process, so the
    // engine is made once and terminated only at exit.
    static SpeechEngine& instance();

    // Samples per second of what synthesize() returns (22050).
    int sample_rate() const { return rate_; }

    // Receives the samples of a text piece by piece (about 50 ms of speech each), in order.
    using Sink = std::function<void(std::span<const std::int16_t>)>;

    // Speaks the text into `sink` (signed 16-bit mono samples) and returns when all of it has
    // been delivered: about 10 ms per 200 characters. A NUL in the text is read as a space.
    // Throws std::runtime_error when espeak-ng refuses the text; an exception from `sink` ends
    // the synthesis and passes on (the way to abandon a text).
    void synthesize(std::string_view text, const Sink& sink) const;
    // The whole text's samples at once.
    std::vector<std::int16_t> synthesize(std::string_view text) const;

    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;
    ~SpeechEngine() = default;

private:
    // espeak-ng initialised for the lifetime of this member.
    struct Library {
        Library();
        ~Library();
        Library(const Library&) = delete;
        Library& operator=(const Library&) = delete;
    };

    SpeechEngine();
    Library library_;
    int rate_ = 0;
    mutable std::mutex mutex_; // espeak-ng keeps one synthesis's state in globals
};

} // namespace ltsb::host
