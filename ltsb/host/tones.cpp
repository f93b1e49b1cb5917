/*
 * Renders a ToneShape as 16-bit sine samples. Each sample is the sine at the tone's frequency
 * times an envelope: the amplitude, decaying exponentially when decay_ms is set, capped by a
 * linear attack ramp and by a fade over the last tone_fade_ms.
 */
#include "ltsb/host/tones.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ltsb::host {
namespace {

double frames(double ms, double rate) {
    return std::max(1.0, ms * rate / 1000.0);
}

double envelope(const ToneShape& shape, std::size_t i, std::size_t count, double rate) {
    const double seconds = static_cast<double>(i) / rate;
    double level = shape.amplitude;
    if (shape.decay_ms > 0) level *= std::exp(-seconds * 1000.0 / shape.decay_ms);
    const double rise = static_cast<double>(i) / frames(shape.attack_ms, rate);
    // Reaches 0 at the last sample, so every tone ends silent. For example, at 48000 Hz the 5 ms
    // fade spans 240 frames, so only the final 240 samples are lowered.
    const double fall = static_cast<double>(count - 1 - i) / frames(tone_fade_ms, rate);
    return level * std::min({1.0, rise, fall});
}

} // namespace

std::vector<std::int16_t> render_tone(const ToneShape& shape, int rate) {
    const double hz = static_cast<double>(rate);
    const auto count = static_cast<std::size_t>(std::lround(shape.duration_ms * hz / 1000.0));
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double phase =
            2.0 * std::numbers::pi * shape.frequency_hz * static_cast<double>(i) / hz;
        const double value = envelope(shape, i, count, hz) * std::sin(phase);
        out[i] = static_cast<std::int16_t>(std::lround(value * 32767.0));
    }
    return out;
}

} // namespace ltsb::host
