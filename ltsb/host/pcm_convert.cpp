#include "ltsb/host/pcm_convert.hpp"

#include <SDL_audio.h>
#include <SDL_error.h>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace ltsb::host {
namespace {

struct StreamFree {
    void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};
using Stream = std::unique_ptr<SDL_AudioStream, StreamFree>;

[[noreturn]] void fail() {
    throw std::runtime_error(std::string("audio conversion: ") + SDL_GetError());
}

// SDL 2.26 drops the resampler's last 512 input frames at the flush when they came in one put
// of 1024 frames or more (measured: a second of speech came out 23 ms short). Puts below that
// size keep every frame.
constexpr std::size_t put_frames = 256;

void put_all(SDL_AudioStream* stream, std::span<const std::int16_t> samples) {
    for (std::size_t at = 0; at < samples.size(); at += put_frames) {
        const auto piece = samples.subspan(at, std::min(put_frames, samples.size() - at));
        if (SDL_AudioStreamPut(stream, piece.data(), static_cast<int>(piece.size_bytes())) != 0)
            fail();
    }
}

} // namespace

Pcm convert_pcm(std::span<const std::int16_t> samples, int rate, const AudioSpec& to) {
    if (samples.empty()) return {};
    const Stream stream(SDL_NewAudioStream(AUDIO_S16SYS, 1, rate, to.format,
                                           static_cast<Uint8>(to.channels), to.freq));
    if (!stream) fail();
    put_all(stream.get(), samples);
    if (SDL_AudioStreamFlush(stream.get()) != 0) fail();
    Pcm out(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream.get())));
    const int got = SDL_AudioStreamGet(stream.get(), out.data(), static_cast<int>(out.size()));
    if (got < 0) fail();
    out.resize(static_cast<std::size_t>(got));
    return out;
}

} // namespace ltsb::host
