/*
 * Mixes queued speech and one-shot sounds into SDL_mixer's output through a post-mix effect that
 * runs on the audio thread. Speech blocks play one after another, with a byte offset into the
 * front block, while sounds all play at once, each with its own offset. One mutex guards the
 * queues and counters shared with the callback. A condition variable, notified after each pass and
 * each drop, lets other threads wait until buffered speech falls below a size or until everything
 * queued has been heard.
 */
#include "ltsb/host/output_mix.hpp"

#include <SDL_audio.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace ltsb::host {

OutputMix::OutputMix(const AudioLayout& layout) : layout_(layout) {
    // This object is the effect's argument, so it must outlive the registration, which the
    // destructor ends.
    if (Mix_RegisterEffect(MIX_CHANNEL_POST, &OutputMix::mix_callback, nullptr, this) == 0)
        throw std::runtime_error(std::string("mixer effect: ") + Mix_GetError());
}

OutputMix::~OutputMix() {
    // Takes the audio lock, so no mix() is running when it returns.
    Mix_UnregisterEffect(MIX_CHANNEL_POST, &OutputMix::mix_callback);
}

void OutputMix::queue_speech(Pcm speech, std::uint64_t tag) {
    if (speech.empty()) return;
    const std::lock_guard lock(mutex_);
    // speech_bytes_ counts the bytes not yet mixed across all queued blocks.
    speech_bytes_ += speech.size();
    speech_.push_back({std::move(speech), tag});
    quiet_ = false;
}

void OutputMix::drop_speech_before(std::uint64_t tag) {
    std::deque<Block> dropped; // freed after the lock is released
    {
        const std::lock_guard lock(mutex_);
        // Only a leading run of lower tags is dropped; a lower tag behind a higher one stays
        // queued.
        while (!speech_.empty() && speech_.front().tag < tag) {
            // Only the unplayed part of a partly mixed front block was still counted, and the next
            // block starts at offset 0.
            speech_bytes_ -= speech_.front().pcm.size() - speech_offset_;
            speech_offset_ = 0;
            dropped.push_back(std::move(speech_.front()));
            speech_.pop_front();
        }
    }
    // Wakes wait_below(), since the buffered total has fallen.
    changed_.notify_all();
}

void OutputMix::play(std::shared_ptr<const Pcm> sound) {
    if (!sound || sound->empty()) return;
    const std::lock_guard lock(mutex_);
    sounds_.push_back({std::move(sound), 0});
    quiet_ = false;
}

bool OutputMix::speech_pending() const {
    const std::lock_guard lock(mutex_);
    return !speech_.empty();
}

std::size_t OutputMix::speech_bytes() const {
    const std::lock_guard lock(mutex_);
    return speech_bytes_;
}

bool OutputMix::wait_below(std::size_t bytes, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // False when the timeout passes with speech_bytes_ still at or above `bytes`.
    return changed_.wait_for(lock, timeout, [&] { return speech_bytes_ < bytes; });
}

std::uint64_t OutputMix::passes() const {
    const std::lock_guard lock(mutex_);
    return passes_;
}

// The buffer in which the last sound was mixed is handed to the device before the next one is
// mixed; two passes later it is surely out.
bool OutputMix::heard() const {
    // Read under mutex_ from wait_heard; with quiet_since_ at 10 it holds from pass 12 on.
    return quiet_ && passes_ >= quiet_since_ + 2;
}

bool OutputMix::wait_heard(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return heard(); });
}

void OutputMix::mix_callback(int, void* stream, int len, void* self) {
    // A zero or negative length leaves nothing to mix.
    if (len <= 0) return;
    static_cast<OutputMix*>(self)->mix(static_cast<std::uint8_t*>(stream),
                                       static_cast<std::size_t>(len));
}

void OutputMix::mix(std::uint8_t* stream, std::size_t len) {
    {
        const std::lock_guard lock(mutex_);
        mix_speech(stream, len);
        mix_sounds(stream, len);
        ++passes_;
        note_quiet();
    }
    // Notified after the lock is released; both waits depend on what the pass changed.
    changed_.notify_all();
}

void OutputMix::mix_speech(std::uint8_t* stream, std::size_t len) {
    std::size_t done = 0;
    while (done < len && !speech_.empty()) {
        const Pcm& block = speech_.front().pcm;
        // Takes the lesser of what remains in the block and what remains to fill: 300 bytes left
        // with 512 to fill mixes 300 and goes on to the next block.
        const std::size_t n = std::min(len - done, block.size() - speech_offset_);
        add(stream + done, block.data() + speech_offset_, n);
        done += n;
        speech_offset_ += n;
        speech_bytes_ -= n;
        if (speech_offset_ == block.size()) {
            speech_.pop_front();
            speech_offset_ = 0;
        }
    }
}

void OutputMix::mix_sounds(std::uint8_t* stream, std::size_t len) {
    for (Playing& p : sounds_) {
        // Each sound is added from the start of the buffer on top of the others and the speech.
        const std::size_t n = std::min(len, p.sound->size() - p.offset);
        add(stream, p.sound->data() + p.offset, n);
        p.offset += n;
    }
    // Finished sounds are removed after the loop, so the iteration above is not disturbed.
    std::erase_if(sounds_, [](const Playing& p) { return p.offset == p.sound->size(); });
}

void OutputMix::note_quiet() {
    const bool quiet = speech_.empty() && sounds_.empty();
    // Only the pass on which the queues first became empty is recorded; new audio sets quiet_
    // false and restarts it.
    if (quiet && !quiet_) quiet_since_ = passes_;
    quiet_ = quiet;
}

// SDL's own saturating mix, at full volume, for whatever format the device takes.
void OutputMix::add(std::uint8_t* to, const std::uint8_t* from, std::size_t len) const {
    SDL_MixAudioFormat(to, from, layout_.format, static_cast<Uint32>(len), SDL_MIX_MAXVOLUME);
}

} // namespace ltsb::host
