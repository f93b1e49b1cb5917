#pragma once
// The audio mixer over SDL2_mixer, with the names the program knows it by.

#include <memory>
#include <string>

namespace mixer {

// Starts the mixer with its defaults: 44100 Hz, 16-bit, stereo, 512-frame buffer.
// Throws std::runtime_error with SDL's reason when it cannot.
void init();

// A sound loaded whole from a file (looked up in the working directory when the name is bare).
class Sound {
public:
    // Throws std::runtime_error when the file is missing or cannot be decoded.
    explicit Sound(const std::string& file);
    // Starts playing on a free channel and returns at once.
    void play() const;

private:
    struct Chunk;
    std::shared_ptr<Chunk> chunk_;
};

} // namespace mixer
