#include "flac_reader.hpp"
#include "sr/flac.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Something like speech: a wandering tone with noise, loud enough to use the whole range.
std::vector<std::int16_t> voice_like(std::size_t count, int rate) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 600);
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tone = 12000 * std::sin(2 * M_PI * (180 + 60 * std::sin(3 * t)) * t);
        samples[i] = static_cast<std::int16_t>(std::clamp(tone + noise(random), -32768.0, 32767.0));
    }
    return samples;
}

TEST(Flac, RoundTripsThroughLibflacsDecoder) {
    struct Case {
        int rate;
        std::size_t count;
    };
    const Case cases[] = {
        {16000, 16000 * 3},     // a short phrase
        {44100, 44100 * 2 + 7}, // the usual desktop rate, not a whole number of blocks
        {48000, 4096},          // exactly one block
        {16000, 1},
        {16000, 0}, // nothing at all still makes a valid stream
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.count << " samples");
        std::vector<std::int16_t> samples = voice_like(c.count, c.rate);
        if (!samples.empty()) samples.front() = -32768; // the extremes survive
        if (samples.size() > 1) samples.back() = 32767;

        const std::string flac = sr::encode_flac(samples, c.rate);
        ASSERT_EQ(flac.substr(0, 4), "fLaC");
        const sr_testkit::DecodedFlac decoded = sr_testkit::decode_flac(flac);
        EXPECT_EQ(decoded.samples, samples);
        EXPECT_EQ(decoded.sample_rate, static_cast<unsigned>(c.rate));
        EXPECT_EQ(decoded.channels, 1u);
        EXPECT_EQ(decoded.bits_per_sample, 16u);
        EXPECT_EQ(decoded.total_samples, c.count);
        EXPECT_EQ(decoded.max_blocksize, 4096u); // the best compression's block
        EXPECT_EQ(decoded.padding_bytes, 8192u);
        EXPECT_FALSE(decoded.has_seektable);
        EXPECT_TRUE(decoded.md5_set); // filled in at the end, through the seek callback
    }
}

} // namespace
