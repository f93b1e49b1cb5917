#include "ltsb/host/mixer_open.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace ltsb::host {
namespace {

[[noreturn]] void fail(const char* reason) {
    throw std::runtime_error(std::string("no audio output: ") + reason);
}

std::optional<AudioLayout> open_spec() {
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0) return std::nullopt;
    return AudioLayout{freq, format, channels};
}

constexpr AudioLayout program_defaults{44100, MIX_DEFAULT_FORMAT, 2};
constexpr int default_buffer_frames = 512;

} // namespace

MixerOpen::MixerOpen() {
    // SDL's own SIGINT/SIGTERM handlers would only queue a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Counted by SDL, so the program's own init and ours release independently.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) fail(SDL_GetError());
    const AudioLayout wanted = open_spec().value_or(program_defaults);
    if (Mix_OpenAudio(wanted.freq, wanted.format, wanted.channels, default_buffer_frames) != 0) {
        const std::string reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        fail(reason.c_str());
    }
    layout_ = open_spec().value_or(wanted);
}

MixerOpen::~MixerOpen() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace ltsb::host
