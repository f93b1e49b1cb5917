#pragma once
// Mono 16-bit samples turned into a device's format, rate and channels.

#include "ltsb/host/audio_layout.hpp"

#include <cstdint>
#include <span>

struct _SDL_AudioStream;

namespace ltsb::host {

// A conversion fed piece by piece (signed 16-bit, native order, one channel, `rate` Hz) whose
// output can be taken as it comes; one stream, so the pieces join without a seam.
class PcmConverter {
public:
    // Throws std::runtime_error when SDL cannot make the conversion.
    PcmConverter(int rate, const AudioLayout& to);
    ~PcmConverter();
    PcmConverter(const PcmConverter&) = delete;
    PcmConverter& operator=(const PcmConverter&) = delete;

    void put(std::span<const std::int16_t> samples);
    // Bytes ready to take.
    std::size_t available() const;
    // Everything converted so far.
    Pcm take();
    // Converts what is still held back; call once, after the last put().
    void flush();

private:
    _SDL_AudioStream* stream_;
};

// The whole conversion at once.
Pcm convert_pcm(std::span<const std::int16_t> samples, int rate, const AudioLayout& to);

} // namespace ltsb::host
