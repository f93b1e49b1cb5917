/*
 * Tests the phrase listener's pure parts on 1024-sample buffers: the buffer counts derived from a
 * recognizer's durations, the truncated RMS energy, and detect_phrase over synthetic sources.
 * Scenario builds each source from stretches of constant energy and stamps every buffer's index
 * into the signs of its first 16 samples. That lets the returned phrase be decoded back into the
 * exact run of buffers it holds and compared with how many buffers were read. Further tests check
 * that the adapted threshold is returned without changing the settings, and that impossible
 * settings throw before anything is read.
 */
#include "sr/listen.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace {

// Samples per buffer in every test; Scenario also fills buffers of this size.
constexpr int CHUNK = 1024;

TEST(BufferCounts, RoundUpAtEachRate) {
    struct Case {
        int rate;
        int pause, phrase, non_speaking, trimmed;
        double damping; // the weight the threshold keeps per buffer
    };
    // A buffer lasts CHUNK/rate seconds, 0.064 s at 16000 Hz, and each count is a duration divided
    // by that and rounded up. The trimmed column is pause + 1 - non_speaking, e.g. 13 + 1 - 8 = 6
    // at 16000 Hz. damping is the damping setting raised to the seconds per buffer.
    const Case cases[] = {
        {8000, 7, 3, 4, 4, 0.784403786},      {16000, 13, 5, 8, 6, 0.885665730},
        {22050, 18, 7, 11, 8, 0.915667401},   {32000, 25, 10, 16, 10, 0.941098151},
        {44100, 35, 13, 22, 14, 0.956905116}, {48000, 38, 15, 24, 15, 0.960336156},
    };
    const sr::Recognizer defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const sr::BufferCounts counts = sr::buffer_counts(defaults, c.rate, CHUNK);
        EXPECT_EQ(counts.pause, c.pause);
        EXPECT_EQ(counts.phrase, c.phrase);
        EXPECT_EQ(counts.non_speaking, c.non_speaking);
        EXPECT_EQ(counts.pause + 1 - counts.non_speaking, c.trimmed);
        EXPECT_NEAR(std::pow(defaults.dynamic_energy_adjustment_damping, counts.seconds_per_buffer),
                    c.damping, 1e-9);
    }
}

TEST(Rms, IsTruncatedLikeAudioop) {
    struct Case {
        std::vector<std::int16_t> samples;
        int rms;
    };
    // Energy is the square root of the mean square, truncated toward zero. For example, 3 and -4
    // give the square root of 12.5, about 3.54, so 3. An empty buffer gives 0. Two squares of
    // -32768 sum to 2^31, one past the largest 32-bit int, yet the result is 32768.
    const Case cases[] = {
        {{3, -4, 3, -4}, 3}, // 3.54
        {{1, 2}, 1},         // 1.58
        {{}, 0},             // nothing to measure
        {{0, 0, 0}, 0},
        {{-32768, -32768}, 32768},     // the extreme does not overflow
        {{300, -300, 300, -300}, 300}, // exactly the default threshold
        {{299, 301}, 300},             // 300.0017
        {{300, 299}, 299},             // 299.50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.samples));
        EXPECT_EQ(sr::rms(c.samples), c.rms);
    }
}

// A stretch of buffers of one energy; a scenario is a list of stretches and then an endless (or
// ended) tail. Every sample of a buffer is +level or -level, so its energy is exactly `level`; the
// signs of its first 16 samples spell its index, so a phrase can be traced back to the buffers
// read.
struct Stretch {
    // Number of consecutive buffers in the stretch.
    int count;
    // Absolute value of every sample in those buffers.
    int level;
};

class Scenario {
public:
    static constexpr int INDEX_BITS = 16;

    Scenario(std::vector<Stretch> stretches, std::optional<int> tail)
        : stretches_(std::move(stretches)), tail_(tail) {}

    // Returns an empty buffer once the stretches run out and there is no tail, which is how the
    // stream's end is signalled. Otherwise bit i of the read index makes sample i negative for the
    // first 16 samples, and the rest alternate in sign. Every sample keeps magnitude `level`, so
    // the energy is exactly `level`.
    std::vector<std::int16_t> next() {
        const std::optional<int> level = level_of(read_);
        if (!level) return {};
        std::vector<std::int16_t> buffer(CHUNK);
        for (int i = 0; i < CHUNK; ++i) {
            const bool negative = i < INDEX_BITS ? (read_ >> i) & 1 : i % 2;
            buffer[static_cast<std::size_t>(i)] =
                static_cast<std::int16_t>(negative ? -*level : *level);
        }
        ++read_;
        return buffer;
    }
    // Rebuilds the index from the signs of the first 16 samples. Indices of 2^16 or more would
    // wrap, far beyond any scenario here.
    static int index_of(const std::int16_t* buffer) {
        int index = 0;
        for (int i = 0; i < INDEX_BITS; ++i)
            index |= (buffer[i] < 0 ? 1 : 0) << i;
        return index;
    }
    int read() const { return read_; }

private:
    // Walks the stretches, subtracting each count. With stretches of 30 and 20, index 35 becomes
    // 5, which is below 20 and so gets the second level. Past all the stretches it gives the tail,
    // or nothing.
    std::optional<int> level_of(int index) const {
        for (const Stretch& stretch : stretches_) {
            if (index < stretch.count) return stretch.level;
            index -= stretch.count;
        }
        return tail_;
    }
    std::vector<Stretch> stretches_;
    std::optional<int> tail_; // none: the stream ends after the stretches
    int read_ = 0;
};

constexpr int QUIET = 40;
constexpr int LOUD = 3000;

TEST(DetectPhrase, Scenarios) {
    struct Case {
        const char* name;
        int rate;
        std::vector<Stretch> stretches;
        std::optional<int> tail;
        bool dynamic;
        int returned, first, last, read;
    };
    // Here `first` and `last` are buffer indices of the phrase, and `read` is how many buffers
    // were taken. In the first case the speech covers buffers 30 to 49. Reading stops after 14
    // quiet buffers (50 to 63, so read is 64). The last 6 of those are dropped, so the phrase runs
    // from 23 to 57, 35 buffers.
    const Case cases[] = {
        {"phrase: 8 buffers before, the speech, 8 after",
         16000,
         {{30, QUIET}, {20, LOUD}},
         QUIET,
         true,
         35,
         23,
         57,
         64},
        {"just long enough: 5 buffers after the trigger",
         16000,
         {{30, QUIET}, {6, LOUD}},
         QUIET,
         true,
         21,
         23,
         43,
         50},
        {"a click is dropped, the next phrase is kept",
         16000,
         {{30, QUIET}, {5, LOUD}, {40, QUIET}, {20, LOUD}},
         QUIET,
         true,
         35,
         68,
         102,
         109},
        {"speech at once: less quiet before it",
         16000,
         {{3, QUIET}, {20, LOUD}},
         QUIET,
         true,
         31,
         0,
         30,
         37},
        {"the first buffer loud", 16000, {{20, LOUD}}, QUIET, true, 28, 0, 27, 34},
        {"long steady speech is not cut short",
         16000,
         {{30, QUIET}, {200, LOUD}},
         QUIET,
         true,
         215,
         23,
         237,
         244},
        {"a gap shorter than the pause belongs to the phrase",
         16000,
         {{30, QUIET}, {10, LOUD}, {10, QUIET}, {10, LOUD}},
         QUIET,
         true,
         45,
         23,
         67,
         74},
        {"at 44100 Hz: 22 buffers before and after",
         44100,
         {{100, QUIET}, {40, LOUD}},
         QUIET,
         true,
         83,
         79,
         161,
         176},
        {"energy equal to the threshold is quiet",
         16000,
         {{30, 300}, {20, 301}},
         300,
         false,
         35,
         23,
         57,
         64},
        {"a fixed threshold hears a sound just above it",
         16000,
         {{60, 280}, {20, 320}},
         280,
         false,
         35,
         53,
         87,
         94},
        {"an adapted threshold does not hear it",
         16000,
         {{60, 280}, {20, 320}, {20, LOUD}},
         280,
         true,
         35,
         73,
         107,
         114},
        {"the stream ends during the phrase",
         16000,
         {{30, QUIET}, {20, LOUD}},
         std::nullopt,
         true,
         27,
         23,
         49,
         50},
        {"the stream ends while waiting", 16000, {{10, QUIET}}, std::nullopt, true, 8, 2, 9, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sr::Recognizer settings;
        settings.dynamic_energy_threshold = c.dynamic;
        Scenario source(c.stretches, c.tail);
        const sr::Phrase phrase =
            sr::detect_phrase(settings, c.rate, CHUNK, [&source] { return source.next(); });

        ASSERT_EQ(phrase.samples.size() % CHUNK, 0u);
        ASSERT_EQ(phrase.samples.size() / CHUNK, static_cast<std::size_t>(c.returned));
        // Each returned buffer must carry the next index, so the phrase is whole buffers in order
        // with none missing or repeated.
        for (int i = 0; i < c.returned; ++i) // whole buffers, in order, none missing
            ASSERT_EQ(Scenario::index_of(&phrase.samples[static_cast<std::size_t>(i * CHUNK)]),
                      c.first + i)
                << i;
        EXPECT_EQ(c.first + c.returned - 1, c.last);
        // Counts every buffer taken from the source, including those not returned.
        EXPECT_EQ(source.read(), c.read);
    }
}

TEST(DetectPhrase, ThresholdSettlesNearTheRoomAndIsKept) {
    sr::Recognizer settings;
    // The 200 quiet buffers give the threshold time to settle before the 20 loud ones.
    Scenario source({{200, QUIET}, {20, LOUD}}, QUIET);
    const sr::Phrase phrase =
        sr::detect_phrase(settings, 16000, CHUNK, [&source] { return source.next(); });
    // It moves toward 1.5 times the room's energy while waiting, and not at all during speech.
    EXPECT_NEAR(phrase.energy_threshold, 1.5 * QUIET, 0.01);
    EXPECT_EQ(settings.energy_threshold, 300); // the settings are not touched
}

TEST(DetectPhrase, RefusesSettingsThatCannotHold) {
    struct Case {
        const char* name;
        double pause, non_speaking;
        int rate;
    };
    const Case cases[] = {
        {"pause shorter than the quiet kept", 0.4, 0.5, 16000},
        {"negative quiet", 0.8, -0.1, 16000},
        {"no rate", 0.8, 0.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sr::Recognizer settings;
        settings.pause_threshold = c.pause;
        settings.non_speaking_duration = c.non_speaking;
        bool read = false;
        // Settings are checked before the source is called. A pause below the non-speaking time, a
        // negative non-speaking time or a zero rate throws without reading anything.
        EXPECT_THROW(sr::detect_phrase(settings, c.rate, CHUNK,
                                       [&read] {
                                           read = true;
                                           return std::vector<std::int16_t>{};
                                       }),
                     std::invalid_argument);
        EXPECT_FALSE(read);
    }
}

} // namespace
