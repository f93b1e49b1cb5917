#pragma once
// The voice's own thread: it makes the texts into sound one after another and feeds the output
// a bounded way ahead of what is playing, so that memory stays flat whatever a text's length and
// the program's thread never waits for a synthesis.
//
// Every text and every tone in line with them gets the next number of one count; the output's
// speech is tagged with it, so that what was given before a point can be dropped both where it
// waits and where it plays.

#include "ltsb/host/audio_layout.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>

namespace ltsb::host {

class OutputMix;
class SpeechEngine;

class Speaker {
public:
    // Starts the thread. `engine` and `output` must outlive the object.
    Speaker(const SpeechEngine& engine, OutputMix& output, const AudioLayout& layout);
    // Abandons what is being made and joins the thread; what was queued is not made.
    ~Speaker();
    Speaker(const Speaker&) = delete;
    Speaker& operator=(const Speaker&) = delete;

    // Queues a text; heard after everything given before it.
    void say(std::string text);
    // A tone in line with the texts: after them when something is still to be said, at once
    // otherwise (and then not cut by drop_all()).
    void sound(const std::shared_ptr<const Pcm>& tone);
    // Drops the queued texts and tones, stops the one being made and silences the output's
    // speech; silent from the next buffer.
    void drop_all();
    // Marks the point where the user was last asked for input.
    void mark();
    // Drops what was given before the mark, as drop_all() does for everything.
    void drop_before_mark();
    // True while a text or tone given is queued or being made.
    bool busy() const;
    // Waits at most `timeout` for busy() to become false; true once it has.
    bool wait_idle(std::chrono::milliseconds timeout) const;

private:
    struct Job {
        std::uint64_t number;
        std::variant<std::string, std::shared_ptr<const Pcm>> what;
    };
    void run();
    bool next(Job& job);
    void make(const Job& job);
    void drop_below(std::uint64_t number);
    // Hands a finished part of job `number` to the output unless it was dropped meanwhile,
    // first waiting for room; false when the job was dropped or the speaker is stopping.
    bool deliver(std::uint64_t number, Pcm part);
    bool dropped(std::uint64_t number) const;

    const SpeechEngine& engine_;
    OutputMix& output_;
    const AudioLayout layout_;
    const std::size_t ahead_bytes_; // how far making may run ahead of playing

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::uint64_t next_number_ = 0;
    std::uint64_t drop_below_ = 0; // jobs numbered below are void
    std::uint64_t mark_ = 0;
    bool making_ = false;
    bool stopping_ = false;
    std::thread thread_; // last: starts once everything above is set
};

} // namespace ltsb::host
