/*
 * Checks conversion of mono 16-bit samples at 22050 Hz to each of three device layouts. The
 * one-shot convert_pcm must keep the length, pitch and level of a 440 Hz tone. The streaming
 * PcmConverter, fed in uneven pieces with output taken in between, must give exactly the bytes of
 * the one-shot call. Converted bytes are read back through voice_test::from_pcm, which averages
 * channels to one and scales to [-1, 1].
 */
#include "ltsb/host/pcm_convert.hpp"
#include "recording.hpp"

#include <SDL_audio.h>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

using ltsb::host::AudioLayout;
using voice_test::Recording;

// One stereo 16-bit layout, one mono float layout, and one that matches the source rate and
// format, so only the byte packing changes.
const AudioLayout device_specs[] = {
    {44100, AUDIO_S16LSB, 2}, {48000, AUDIO_F32LSB, 1}, {22050, AUDIO_S16LSB, 1}};

// The amplitude 16384 is half of the 16-bit full scale 32768, so the tone should read 0.5 after
// conversion. The length is truncated: 1.0 s at 22050 Hz gives 22050 samples.
std::vector<std::int16_t> tone(double hz, double seconds, int rate) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(16384 *
                                         std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return s;
}

TEST(PcmConvert, KeepsPitchLevelAndLengthInEveryDeviceFormat) {
    const int rate = 22050;
    const auto second = tone(440, 1.0, rate);
    for (const AudioLayout& layout : device_specs) {
        SCOPED_TRACE(testing::Message() << layout.freq << " Hz, format " << layout.format << ", "
                                        << layout.channels << " ch");
        const auto pcm = ltsb::host::convert_pcm(second, rate, layout);
        // The byte count must be a multiple of the frame size; a partial trailing frame would fail
        // here.
        ASSERT_EQ(pcm.size() % static_cast<std::size_t>(layout.frame_bytes()), 0u);
        const Recording r = voice_test::from_pcm(pcm, layout);
        EXPECT_NEAR(r.duration(), 1.0, 0.002);
        const std::size_t n = r.samples.size();
        // The level is measured over the middle half only, away from the start and the end.
        EXPECT_NEAR(voice_test::tone_level(r, 440.0, n / 4, 3 * n / 4), 0.5, 0.02);
    }
    EXPECT_TRUE(ltsb::host::convert_pcm({}, rate, device_specs[0]).empty());
}

// Speech is converted while it is being made: pieces as they come, output taken in between.
TEST(PcmConvert, PiecesTakenAsTheyComeJoinWithoutASeam) {
    const int rate = 22050;
    const auto samples = tone(440, 2.0, rate);
    for (const AudioLayout& layout : device_specs) {
        SCOPED_TRACE(testing::Message() << layout.freq << " Hz, " << layout.channels << " ch");
        ltsb::host::PcmConverter converter(rate, layout);
        ltsb::host::Pcm pieces;
        // Pieces of 1103 samples do not divide the 44100 samples evenly: 39 full pieces cover
        // 43017 samples and the last piece holds 1083.
        for (std::size_t at = 0; at < samples.size(); at += 1103) {
            converter.put(
                std::span(samples).subspan(at, std::min<std::size_t>(1103, samples.size() - at)));
            const auto got = converter.take();
            pieces.insert(pieces.end(), got.begin(), got.end());
        }
        // The final take after flush collects whatever the converter still holds, so the joined
        // pieces can equal the one-shot result.
        converter.flush();
        const auto rest = converter.take();
        pieces.insert(pieces.end(), rest.begin(), rest.end());
        EXPECT_EQ(pieces, ltsb::host::convert_pcm(samples, rate, layout));
    }
}

} // namespace
