#include "mixer/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>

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

// ALSA reports every failed lookup of a device as lines of its own on standard error; the
// program's error report already names the failure in one line, so those are dropped.
extern "C" void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

bool is_open() {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

} // namespace

void init() {
    if (is_open()) return;
    snd_lib_error_set_handler(quiet_alsa);
    // SDL's own SIGINT/SIGTERM handlers would only queue a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw error(std::string("cannot start audio: ") + SDL_GetError());
    // MP3 is the only format the program plays; without its decoder every sound would fail later.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        throw error(std::string("no MP3 decoder: ") + Mix_GetError());
    if (Mix_OpenAudio(FREQUENCY, FORMAT, CHANNELS, BUFFER_FRAMES) != 0)
        throw error(std::string("cannot open the audio device: ") + Mix_GetError());
}

Sound::Sound(const std::string& file) {
    if (!is_open()) throw error("not initialised");
    // Opened apart from the decoding so that a missing file is reported as such, not as a
    // decoder's complaint about a null stream.
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr) throw error("cannot open " + file + ": " + SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1); // closes `source` whatever happens
    if (chunk == nullptr) throw error("cannot load " + file + ": " + Mix_GetError());
    chunk_ = std::make_shared<const Chunk>(chunk);
}

void Sound::play() const {
    Mix_PlayChannel(-1, chunk_->chunk, 0);
}

} // namespace mixer
