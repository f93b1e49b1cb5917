#pragma once
// The shape of samples as the open audio device takes them, kept free of SDL types so that
// plain-data code and tests can use it.

#include <cstdint>
#include <vector>

namespace ltsb::host {

struct AudioLayout {
    int freq = 0;             // frames per second
    std::uint16_t format = 0; // an SDL audio format (AUDIO_S16SYS, AUDIO_F32SYS...)
    int channels = 0;

    // Bytes of one frame (one sample for every channel).
    int frame_bytes() const;
    bool operator==(const AudioLayout&) const = default;
};

// Samples in a device's format, interleaved, ready to be mixed.
using Pcm = std::vector<std::uint8_t>;

} // namespace ltsb::host
