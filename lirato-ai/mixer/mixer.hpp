#pragma once
// The audio mixer over SDL2_mixer, with the names the program knows it by.

#include <memory>
#include <stdexcept>
#include <string>

namespace mixer {

// The mixer could not start, load or play; the message carries SDL's reason.
struct error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The audio output could not be opened.
struct DeviceError : error {
    using error::error;
};
// A sound file is missing or cannot be decoded.
struct SoundFileError : error {
    using error::error;
};

// Starts the mixer with its defaults: 44100 Hz, 16-bit, stereo, 512-frame buffer, on the audio
// driver SDL picks (or SDL_AUDIODRIVER names); there is no fallback to a silent driver. Does
// nothing when the mixer is open already. Throws DeviceError when it cannot start.
void init();

// A sound loaded and decoded whole from a file (looked up in the working directory when the name
// is bare). Copies share the samples.
class Sound {
public:
    // Throws mixer::error when the mixer is not running, SoundFileError when the file is missing
    // or unreadable.
    explicit Sound(const std::string& file);
    // Starts playing on a free channel and returns at once; with no channel free, plays nothing.
    // The sound plays to its end even when this object goes first, and the end of the process
    // waits for it (not after Ctrl+C).
    void play() const;

private:
    struct Chunk;
    std::shared_ptr<const Chunk> chunk_;
};

} // namespace mixer
