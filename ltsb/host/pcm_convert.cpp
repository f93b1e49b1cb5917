#include "ltsb/host/pcm_convert.hpp"

#include <SDL_audio.h>
#include <SDL_error.h>
#include <algorithm>
#include <stdexcept>
#include <string>

namespace ltsb::host {
namespace {

[[noreturn]] void fail() {
    throw std::runtime_error(std::string("audio conversion: ") + SDL_GetError());
}

// SDL 2.26 drops the resampler's last 512 input frames at the flush when they came in one put
// of 1024 frames or more (measured: a second of speech came out 23 ms short). Puts below that
// size keep every frame.
constexpr std::size_t put_frames = 256;

} // namespace

PcmConverter::PcmConverter(int rate, const AudioLayout& to)
    : stream_(SDL_NewAudioStream(AUDIO_S16SYS, 1, rate, to.format, static_cast<Uint8>(to.channels),
                                 to.freq)) {
    if (stream_ == nullptr) fail();
}

PcmConverter::~PcmConverter() {
    SDL_FreeAudioStream(stream_);
}

void PcmConverter::put(std::span<const std::int16_t> samples) {
    for (std::size_t at = 0; at < samples.size(); at += put_frames) {
        const auto piece = samples.subspan(at, std::min(put_frames, samples.size() - at));
        if (SDL_AudioStreamPut(stream_, piece.data(), static_cast<int>(piece.size_bytes())) != 0)
            fail();
    }
}

std::size_t PcmConverter::available() const {
    return static_cast<std::size_t>(SDL_AudioStreamAvailable(stream_));
}

Pcm PcmConverter::take() {
    Pcm out(available());
    if (out.empty()) return out;
    const int got = SDL_AudioStreamGet(stream_, out.data(), static_cast<int>(out.size()));
    if (got < 0) fail();
    out.resize(static_cast<std::size_t>(got));
    return out;
}

void PcmConverter::flush() {
    if (SDL_AudioStreamFlush(stream_) != 0) fail();
}

Pcm convert_pcm(std::span<const std::int16_t> samples, int rate, const AudioLayout& to) {
    if (samples.empty()) return {};
    PcmConverter converter(rate, to);
    converter.put(samples);
    converter.flush();
    return converter.take();
}

} // namespace ltsb::host
