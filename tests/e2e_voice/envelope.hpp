#pragma once
// Finding a known sound in what the program played: loudness envelopes (10 ms frames) compared
// by correlation, which holds across the mixer's resampling where samples would not.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace voice_test {

// Headerless 16-bit little-endian stereo at 44100 Hz, as SDL's disk driver writes it.
std::vector<std::int16_t> read_stereo(const std::filesystem::path& raw);

// The RMS of each 10 ms frame of stereo samples (both channels together).
std::vector<double> envelope(const std::vector<std::int16_t>& stereo);

// The best Pearson correlation of `wanted` against any stretch of `heard` of the same length,
// and where that stretch starts (in frames); 0 when `heard` is shorter.
struct Match {
    double correlation = 0;
    size_t at = 0;
};
Match find(const std::vector<double>& heard, const std::vector<double>& wanted);

// Amplitude (as a fraction of full scale) of the `hz` component of stereo samples, over the
// frames [from, to) of 10 ms each (Goertzel, both channels together).
double tone_level(const std::vector<std::int16_t>& stereo, double hz, size_t from, size_t to);

} // namespace voice_test
