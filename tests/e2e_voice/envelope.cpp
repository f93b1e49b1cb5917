/*
 * Finds a known sound in a recording by loudness rather than by sample values. read_stereo loads
 * raw interleaved 16-bit samples, and envelope turns them into one RMS value per 882-sample frame
 * (441 per channel). find slides one envelope along another and keeps the offset with the highest
 * Pearson correlation. tone_level takes frame indices in those same units and runs a Goertzel
 * filter on the channel average over that span.
 */
#include "envelope.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <stdexcept>

namespace voice_test {
namespace {

constexpr size_t frame_samples = 441 * 2; // 10 ms of stereo at 44100 Hz

// Reads b.size() values from a, so the caller must leave that many in range. It returns 0 when
// either side is flat, such as an all-silent stretch, which avoids dividing by zero.
double correlation(const double* a, const std::vector<double>& b) {
    const auto n = static_cast<double>(b.size());
    const double mean_a = std::accumulate(a, a + b.size(), 0.0) / n;
    const double mean_b = std::accumulate(b.begin(), b.end(), 0.0) / n;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        ab += (a[i] - mean_a) * (b[i] - mean_b);
        aa += (a[i] - mean_a) * (a[i] - mean_a);
        bb += (b[i] - mean_b) * (b[i] - mean_b);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

} // namespace

std::vector<std::int16_t> read_stereo(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + raw.string());
    // The count is whole samples: a 1001-byte file gives 500, and the odd byte is dropped.
    std::vector<std::int16_t> samples(std::filesystem::file_size(raw) / 2);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
    return samples;
}

std::vector<double> envelope(const std::vector<std::int16_t>& stereo) {
    std::vector<double> frames;
    // A trailing partial frame is dropped: 1000 samples give one frame, and 118 are left out.
    for (size_t start = 0; start + frame_samples <= stereo.size(); start += frame_samples) {
        double sum = 0;
        for (size_t i = start; i < start + frame_samples; ++i)
            sum += static_cast<double>(stereo[i]) * stereo[i];
        frames.push_back(std::sqrt(sum / frame_samples));
    }
    return frames;
}

Match find(const std::vector<double>& heard, const std::vector<double>& wanted) {
    Match best;
    if (wanted.empty() || heard.size() < wanted.size()) return best;
    for (size_t at = 0; at + wanted.size() <= heard.size(); ++at) {
        const double c = correlation(heard.data() + at, wanted);
        // The strict > keeps the earliest of equal peaks. Offsets with correlation at or below 0
        // never replace the default, so at stays 0.
        if (c > best.correlation) best = {c, at};
    }
    return best;
}

double tone_level(const std::vector<std::int16_t>& stereo, double hz, size_t from, size_t to) {
    // Both ends are clamped to the data, so a range past the end shrinks or comes out empty.
    const size_t begin = std::min(from * frame_samples, stereo.size());
    const size_t end = std::min(to * frame_samples, stereo.size());
    const size_t n = (end - begin) / 2;
    if (n == 0) return 0;
    const double coefficient = 2 * std::cos(2 * M_PI * hz / 44100);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        // Each channel pair is averaged and scaled to [-1, 1).
        const double x = (stereo[begin + 2 * i] + stereo[begin + 2 * i + 1]) / (2 * 32768.0);
        const double s0 = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // The max guards against a slightly negative power from rounding. Scaling by 2/n makes a
    // full-scale sine at hz come out near 1.
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(n);
}

} // namespace voice_test
