#include "mixer/mixer.hpp"

#include "ltsb/host/interrupt.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <chrono>
#include <thread>
#include <vector>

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

// How long a chunk plays, at the open device's rate and format.
std::chrono::milliseconds length_of(const Mix_Chunk& chunk) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) return {};
    const auto per_second =
        static_cast<Uint32>(frequency * channels * SDL_AUDIO_BITSIZE(format) / 8);
    return std::chrono::milliseconds(per_second == 0 ? 0 : Uint64{chunk.alen} * 1000 / per_second);
}

// The sounds still playing. Freeing a chunk halts the channels playing it, so a sound asked for
// just before its Sound goes (the cue of the exit phrase, as the exit unwinds) would be cut: each
// played chunk is held here until its channel has moved on. At the end of the process the ones
// still playing are let finish, unless Ctrl+C asked to stop.
class Playing {
public:
    void keep(int channel, const Mix_Chunk* chunk, std::shared_ptr<const void> owner) {
        std::erase_if(held_, [](const Held& h) { return !h.playing(); });
        held_.push_back({channel, chunk, std::move(owner)});
    }
    ~Playing() {
        using namespace std::chrono_literals;
        auto longest = 0ms;
        for (const Held& h : held_)
            longest = std::max(longest, length_of(*h.chunk));
        const auto deadline = std::chrono::steady_clock::now() + longest + 1s;
        while (!ltsb::interrupt::requested() && std::chrono::steady_clock::now() < deadline &&
               std::any_of(held_.begin(), held_.end(), [](const Held& h) { return h.playing(); }))
            std::this_thread::sleep_for(10ms);
    }

private:
    struct Held {
        int channel;
        const Mix_Chunk* chunk;
        std::shared_ptr<const void> owner;
        bool playing() const {
            return is_open() && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
        }
    };
    std::vector<Held> held_;
};

Playing& playing() {
    static Playing sounds;
    return sounds;
}

} // namespace

void init() {
    if (is_open()) return;
    snd_lib_error_set_handler(quiet_alsa);
    // SDL's own SIGINT/SIGTERM handlers would only queue a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw DeviceError(std::string("cannot start audio: ") + SDL_GetError());
    // MP3 is the only format the program plays; without its decoder every sound would fail later.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        throw DeviceError(std::string("no MP3 decoder: ") + Mix_GetError());
    if (Mix_OpenAudio(FREQUENCY, FORMAT, CHANNELS, BUFFER_FRAMES) != 0)
        throw DeviceError(std::string("cannot open the audio device: ") + Mix_GetError());
}

Sound::Sound(const std::string& file) {
    if (!is_open()) throw error("not initialised");
    // Opened apart from the decoding so that a missing file is reported as such, not as a
    // decoder's complaint about a null stream.
    SDL_RWops* source = SDL_RWFromFile(file.c_str(), "rb");
    if (source == nullptr) throw SoundFileError("cannot open " + file + ": " + SDL_GetError());
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1); // closes `source` whatever happens
    if (chunk == nullptr) throw SoundFileError("cannot load " + file + ": " + Mix_GetError());
    chunk_ = std::make_shared<const Chunk>(chunk);
}

void Sound::play() const {
    if (const int channel = Mix_PlayChannel(-1, chunk_->chunk, 0); channel >= 0)
        playing().keep(channel, chunk_->chunk, chunk_);
}

} // namespace mixer
