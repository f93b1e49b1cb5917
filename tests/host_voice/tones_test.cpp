/*
 * Renders the beep and click tone shapes at several sample rates and checks them. The checks cover
 * length in milliseconds, dominant pitch, peak against the shape's amplitude, silent first and
 * last samples, gentle attack and release, and that the click decays while the beep holds its
 * level. rms and peak measure a half-open sample range of a Recording.
 */
#include "ltsb/host/tones.hpp"
#include "recording.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using ltsb::host::ToneShape;
using voice_test::Recording;

// Mean of squared samples over [from, to), then the square root.
double rms(const Recording& r, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(r.samples[i]) * r.samples[i];
    return std::sqrt(sum / double(to - from));
}

float peak(const Recording& r, std::size_t from, std::size_t to) {
    float m = 0;
    for (std::size_t i = from; i < to; ++i)
        m = std::max(m, std::abs(r.samples[i]));
    return m;
}

TEST(Tones, HaveTheirPitchLengthAndSoftEdges) {
    struct Case {
        const char* name;
        ToneShape shape;
        int rate;
    };
    const Case cases[] = {
        {"beep 44100", ltsb::host::beep_tone, 44100},
        {"beep 48000", ltsb::host::beep_tone, 48000},
        {"beep 22050", ltsb::host::beep_tone, 22050},
        {"click 44100", ltsb::host::click_tone, 44100},
        {"click 48000", ltsb::host::click_tone, 48000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = ltsb::host::render_tone(c.shape, c.rate);
        const Recording r = voice_test::from_samples(samples, c.rate);
        const std::size_t n = r.samples.size();
        EXPECT_NEAR(r.duration() * 1000.0, c.shape.duration_ms, 0.1);

        // The named pitch stands well above a neighbour half as high again.
        const double own = voice_test::tone_level(r, c.shape.frequency_hz, 0, n);
        // One and a half times the pitch is not a harmonic, so it serves as a neighbour where a
        // clean tone should have little energy.
        const double other = voice_test::tone_level(r, c.shape.frequency_hz * 1.5, 0, n);
        EXPECT_GT(own, 4 * other);

        // The 1e-3 margin allows for 16-bit rounding of the peak.
        EXPECT_LE(peak(r, 0, n), c.shape.amplitude + 1e-3);
        EXPECT_GT(peak(r, 0, n), 0.6 * c.shape.amplitude);
        // Starts and ends at rest and rises and falls gradually: no crack at the edges.
        EXPECT_EQ(samples.front(), 0);
        EXPECT_EQ(samples.back(), 0);
        const auto span = [&](double ms) { return static_cast<std::size_t>(ms * c.rate / 1000); };
        // Over the first quarter of the attack, and over the last quarter of the fade, the peak
        // must stay below 30% of the overall peak.
        EXPECT_LT(peak(r, 0, span(c.shape.attack_ms / 4)), 0.3 * peak(r, 0, n));
        EXPECT_LT(peak(r, n - span(ltsb::host::tone_fade_ms / 4), n), 0.3 * peak(r, 0, n));
    }
}

TEST(Tones, TheClickDecaysAndTheBeepHolds) {
    const int rate = 44100;
    const Recording click =
        voice_test::from_samples(ltsb::host::render_tone(ltsb::host::click_tone, rate), rate);
    const Recording beep =
        voice_test::from_samples(ltsb::host::render_tone(ltsb::host::beep_tone, rate), rate);
    const auto halves = [](const Recording& r) {
        const std::size_t mid = r.samples.size() / 2;
        // Ratio of second-half RMS to first-half RMS: below 0.6 means the sound fades, and near 1
        // means it holds steady.
        return rms(r, mid, r.samples.size()) / rms(r, 0, mid);
    };
    EXPECT_LT(halves(click), 0.6);
    EXPECT_NEAR(halves(beep), 1.0, 0.05);
}

} // namespace
