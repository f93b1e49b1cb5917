#pragma once
// Mono 16-bit samples turned into a device's format, rate and channels.

#include "ltsb/host/audio_spec.hpp"

#include <cstdint>
#include <span>

namespace ltsb::host {

// Converts `samples` (signed 16-bit, native order, one channel, `rate` Hz) to `to`, resampling
// when the rates differ. Throws std::runtime_error when SDL cannot make the conversion.
Pcm convert_pcm(std::span<const std::int16_t> samples, int rate, const AudioSpec& to);

} // namespace ltsb::host
