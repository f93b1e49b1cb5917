#pragma once
// One counted open of SDL_mixer's audio device, held for the object's lifetime.
//
// SDL_mixer counts an open only when its format and channels match the open device; any other
// open closes the device (stopping every sound of the program) and opens it again. So when the
// mixer is already open, this opens again with exactly the layout it reports; otherwise it opens
// with the program's own defaults: 44100 Hz, MIX_DEFAULT_FORMAT, stereo, 512-frame buffers.

#include "ltsb/host/audio_layout.hpp"

namespace ltsb::host {

class MixerOpen {
public:
    // Throws std::runtime_error "no audio output: <SDL's reason>" when the device cannot open.
    MixerOpen();
    // The counted Mix_CloseAudio, and the matching release of SDL's audio subsystem.
    ~MixerOpen();
    MixerOpen(const MixerOpen&) = delete;
    MixerOpen& operator=(const MixerOpen&) = delete;

    // The device's layout as the mixer reports it after the open.
    const AudioLayout& layout() const { return layout_; }

private:
    AudioLayout layout_;
};

} // namespace ltsb::host
