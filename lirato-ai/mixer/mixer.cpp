#include "mixer/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

namespace mixer {

struct Sound::Chunk {
    Mix_Chunk* chunk = nullptr;
    explicit Chunk(Mix_Chunk* c) : chunk(c) {}
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    // Freeing a chunk that is playing halts its channel first.
    ~Chunk() { Mix_FreeChunk(chunk); }
};

namespace {

constexpr int FREQUENCY = 44100;
constexpr Uint16 FORMAT = AUDIO_S16SYS;
constexpr int CHANNELS = 2;
constexpr int BUFFER_FRAMES = 512;

bool is_open() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

} // namespace

void init() {
    if (is_open()) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw error(std::string("mixer: cannot start audio: ") + SDL_GetError());
    // MP3 is the only format the program plays; without its decoder every sound would fail later.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        throw error(std::string("mixer: no MP3 decoder: ") + Mix_GetError());
    if (Mix_OpenAudio(FREQUENCY, FORMAT, CHANNELS, BUFFER_FRAMES) != 0)
        throw error(std::string("mixer: cannot open the audio device: ") + Mix_GetError());
}

Sound::Sound(const std::string& file) {
    if (!is_open()) throw error("mixer: not initialised");
    // Opened apart from the decoding so that a missing file is reported as such, not as a
    // decoder's complaint about a null stream.
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr) throw error("mixer: cannot open " + file + ": " + SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1); // closes `source` whatever happens
    if (chunk == nullptr) throw error("mixer: cannot load " + file + ": " + Mix_GetError());
    chunk_ = std::make_shared<const Chunk>(chunk);
}

void Sound::play() const {
    Mix_PlayChannel(-1, chunk_->chunk, 0);
}

} // namespace mixer
