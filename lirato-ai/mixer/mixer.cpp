#include "mixer/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <stdexcept>

namespace mixer {

struct Sound::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
};

void init() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw std::runtime_error(std::string("mixer: ") + SDL_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) != 0)
        throw std::runtime_error(std::string("mixer: ") + Mix_GetError());
}

Sound::Sound(const std::string& file) : chunk_(std::make_shared<Chunk>()) {
    chunk_->chunk = Mix_LoadWAV(file.c_str());
    if (chunk_->chunk == nullptr)
        throw std::runtime_error("mixer: cannot load " + file + ": " + Mix_GetError());
}

void Sound::play() const { Mix_PlayChannel(-1, chunk_->chunk, 0); }

} // namespace mixer
