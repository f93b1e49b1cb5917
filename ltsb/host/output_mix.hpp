#pragma once
// The voice's sound on the shared mixer: a post-mix effect that adds queued speech and playing
// tones onto whatever the program's own channels and music produced.
//
// A post effect needs no mixer channel, so the voice never competes with the program for
// channels, is not stopped by the program halting its channels, and leaves SDL_mixer's single
// channel-finished and post-mix hooks to the program. The effect runs on SDL's audio thread with
// the audio lock held; it touches nothing but this object, under this object's mutex.

#include "ltsb/host/audio_layout.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ltsb::host {

class OutputMix {
public:
    // Registers the effect on the open mixer, whose device takes `layout`.
    // Throws std::runtime_error when the mixer refuses it.
    explicit OutputMix(const AudioLayout& layout);
    // Unregisters the effect; once this returns, the audio thread no longer sees the object.
    ~OutputMix();
    OutputMix(const OutputMix&) = delete;
    OutputMix& operator=(const OutputMix&) = delete;

    // Appends speech (the next part of a text, or a tone in line with the texts) in the device's
    // format to the queue, heard right after everything queued before it. `tag` names what it is
    // part of; tags never decrease along the queue.
    void queue_speech(Pcm speech, std::uint64_t tag = 0);
    // Drops the queued speech whose tag is below `tag`, the part being heard included; silent
    // from the next buffer.
    void drop_speech_before(std::uint64_t tag);
    // Starts a sound at the next buffer, beside the speech and unaffected by dropping it.
    void play(std::shared_ptr<const Pcm> sound);

    // True while queued speech remains to be mixed.
    bool speech_pending() const;
    // Bytes of queued speech still to be mixed.
    std::size_t speech_bytes() const;
    // Waits at most `timeout` for the queued speech to fall below `bytes`; true once it has.
    // Wakes at every mixed buffer and when speech is dropped.
    bool wait_below(std::size_t bytes, std::chrono::milliseconds timeout) const;
    // Buffers mixed so far: an output that stopped asking for sound no longer counts up.
    std::uint64_t passes() const;
    // Waits at most `timeout` for everything queued or playing to be mixed and handed to the
    // device; true once it has been.
    bool wait_heard(std::chrono::milliseconds timeout) const;

private:
    struct Block {
        Pcm pcm;
        std::uint64_t tag = 0;
    };
    struct Playing {
        std::shared_ptr<const Pcm> sound;
        std::size_t offset = 0;
    };

    static void mix_callback(int channel, void* stream, int len, void* self);
    void mix(std::uint8_t* stream, std::size_t len);
    void mix_speech(std::uint8_t* stream, std::size_t len);
    void mix_sounds(std::uint8_t* stream, std::size_t len);
    void add(std::uint8_t* to, const std::uint8_t* from, std::size_t len) const;
    void note_quiet();
    bool heard() const;

    const AudioLayout layout_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<Block> speech_;
    std::size_t speech_offset_ = 0; // into speech_.front()
    std::size_t speech_bytes_ = 0;  // queued, less what was mixed
    std::vector<Playing> sounds_;
    std::uint64_t passes_ = 0;      // buffers mixed so far
    bool quiet_ = true;             // nothing left to mix after the last pass
    std::uint64_t quiet_since_ = 0; // the pass after which it last became so
};

} // namespace ltsb::host
