#pragma once
// The beep and the click: short sine tones made here rather than loaded from files, so the
// library needs no data of its own and they come out at the device's own rate.

#include <cstdint>
#include <vector>

namespace ltsb::host {

struct ToneShape {
    double frequency_hz;
    double duration_ms;
    double amplitude; // peak, as a fraction of full scale
    double attack_ms; // linear rise from silence at the start
    double decay_ms;  // time constant of an exponential decay; 0 keeps the level flat
};

// Fade at the end of every tone: a sine cut off mid-cycle is heard as a crack.
inline constexpr double tone_fade_ms = 5.0;

// Softer than speech, so a beep over a sentence does not drown it.
inline constexpr ToneShape beep_tone{880.0, 150.0, 0.25, tone_fade_ms, 0.0};
// A click is its sharp start: a 5 ms rise into a 4 ms decay would leave a soft blip, so it
// rises in 1 ms and keeps the 5 ms fade at its end.
inline constexpr ToneShape click_tone{2000.0, 12.0, 0.5, 1.0, 4.0};

// The tone as signed 16-bit mono samples at `rate` Hz.
std::vector<std::int16_t> render_tone(const ToneShape& shape, int rate);

} // namespace ltsb::host
