#include "ltsb/host/speaker.hpp"

#include "ltsb/host/output_mix.hpp"
#include "ltsb/host/pcm_convert.hpp"
#include "ltsb/host/speech_engine.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <span>

namespace ltsb::host {
namespace {

using namespace std::chrono_literals;

// About two seconds of sound: far more than a busy machine can delay the thread, little memory.
constexpr std::size_t ahead_seconds = 2;
// How often a wait for room looks again, should the output stop mixing.
constexpr auto room_check = 20ms;
// espeak-ng opens each text with about 40 ms of exact zeros; below this level a sample counts as
// silence, so the first sound reaches the device as soon as it is made.
constexpr int silence_level = 8;

// Thrown from the synthesis's sink to abandon a text that was dropped.
struct Abandoned {};

// The thread started with every signal blocked, so Ctrl+C and the others reach the program's
// own thread, whose waits notice them.
std::thread start_blocked(void (Speaker::*run)(), Speaker* self) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread thread(run, self);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread;
}

// The samples after the leading silence; empty while it lasts. `begun` carries the answer over
// from one piece to the next.
std::span<const std::int16_t> after_silence(std::span<const std::int16_t> piece, bool& begun) {
    if (begun) return piece;
    const auto first = std::find_if(piece.begin(), piece.end(),
                                    [](std::int16_t s) { return std::abs(s) >= silence_level; });
    begun = first != piece.end();
    return piece.subspan(static_cast<std::size_t>(first - piece.begin()));
}

} // namespace

Speaker::Speaker(const SpeechEngine& engine, OutputMix& output, const AudioLayout& layout)
    : engine_(engine), output_(output), layout_(layout),
      ahead_bytes_(static_cast<std::size_t>(layout.freq * layout.frame_bytes()) * ahead_seconds),
      thread_(start_blocked(&Speaker::run, this)) {}

Speaker::~Speaker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Speaker::say(std::string text) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back({next_number_++, std::move(text)});
    }
    changed_.notify_all();
}

void Speaker::sound(const std::shared_ptr<const Pcm>& tone) {
    {
        const std::lock_guard lock(mutex_);
        if (!jobs_.empty() || making_ || output_.speech_pending()) {
            jobs_.push_back({next_number_++, tone});
        } else {
            output_.play(tone);
            return;
        }
    }
    changed_.notify_all();
}

void Speaker::drop_all() {
    const std::lock_guard lock(mutex_);
    drop_below(next_number_);
}

void Speaker::mark() {
    const std::lock_guard lock(mutex_);
    mark_ = next_number_;
}

void Speaker::drop_before_mark() {
    const std::lock_guard lock(mutex_);
    drop_below(mark_);
}

// Under the lock, so that no part of a dropped job reaches the output after this returns.
void Speaker::drop_below(std::uint64_t number) {
    drop_below_ = std::max(drop_below_, number);
    std::erase_if(jobs_, [&](const Job& job) { return job.number < drop_below_; });
    output_.drop_speech_before(drop_below_);
}

bool Speaker::busy() const {
    const std::lock_guard lock(mutex_);
    return !jobs_.empty() || making_;
}

bool Speaker::wait_idle(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return jobs_.empty() && !making_; });
}

void Speaker::run() {
    // Making sound is batch work: woken by a new text, the thread does not take the processor
    // from the program's thread, whose call returns at once.
    const sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);
    for (Job job; next(job);) {
        make(job);
        {
            const std::lock_guard lock(mutex_);
            making_ = false;
        }
        changed_.notify_all();
    }
}

bool Speaker::next(Job& job) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return false;
    job = std::move(jobs_.front());
    jobs_.pop_front();
    making_ = true;
    return true;
}

void Speaker::make(const Job& job) {
    if (const auto* tone = std::get_if<std::shared_ptr<const Pcm>>(&job.what)) {
        deliver(job.number, **tone);
        return;
    }
    try {
        PcmConverter converter(engine_.sample_rate(), layout_);
        bool begun = false;
        engine_.synthesize(
            std::get<std::string>(job.what), [&](std::span<const std::int16_t> piece) {
                converter.put(after_silence(piece, begun));
                if (converter.available() > 0 && !deliver(job.number, converter.take()))
                    throw Abandoned{};
            });
        converter.flush();
        deliver(job.number, converter.take());
    } catch (const Abandoned&) {
        // Dropped while it was being made.
    } catch (const std::exception&) {
        // A text espeak-ng refuses is not heard; nobody is left to tell on this thread.
    }
}

bool Speaker::deliver(std::uint64_t number, Pcm part) {
    std::unique_lock lock(mutex_);
    while (!dropped(number) && output_.speech_bytes() >= ahead_bytes_) {
        lock.unlock();
        output_.wait_below(ahead_bytes_, room_check);
        lock.lock();
    }
    if (dropped(number)) return false;
    output_.queue_speech(std::move(part), number);
    return true;
}

bool Speaker::dropped(std::uint64_t number) const {
    return stopping_ || number < drop_below_;
}

} // namespace ltsb::host
