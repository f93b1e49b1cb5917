/*
 * One frame's bytes are the SDL bit size / 8 times channels: 16-bit stereo gives 4.
 */
#include "ltsb/host/audio_layout.hpp"

#include <SDL_audio.h>

namespace ltsb::host {

int AudioLayout::frame_bytes() const {
    return static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8 * channels;
}

} // namespace ltsb::host
