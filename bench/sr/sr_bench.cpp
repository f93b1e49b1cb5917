// Speed of the recogniser's own work: phrase detection against real time, and the FLAC of a
// 10 s phrase. Prints figures; never fails.
//   sr_bench [RAW RATE]...   RAW: headerless 16-bit mono phrase(s) to encode (repeated or cut
//                            to 10 s); without them a synthetic voice-like sound is used.

#include "sr/flac.hpp"
#include "sr/listen.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// CHUNK is the number of samples in each buffer given to detect_phrase, and each median is taken
// over RUNS runs.
constexpr int CHUNK = 1024;
constexpr int RUNS = 9;

// Picks the upper middle without averaging; with RUNS = 9 it is the fifth of the sorted values.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F> double median_ms(F&& work) {
    std::vector<double> ms;
    for (int i = 0; i < RUNS; ++i) {
        const auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(ms);
}

// Room noise, a click every 5 s, then an 8 s voice-like phrase and quiet again.
std::vector<std::vector<std::int16_t>> room_and_phrase(int rate) {
    std::mt19937 random(1);
    std::normal_distribution<double> room(0, 45);
    // Whole buffers for s seconds, truncated: 5 s at 16000 Hz is 80,000 / 1024 = 78 buffers.
    const auto buffers_for = [rate](double s) { return static_cast<int>(s * rate / CHUNK); };
    std::vector<std::vector<std::int16_t>> buffers;
    const auto add = [&](int count, double amplitude) {
        for (int b = 0; b < count; ++b) {
            std::vector<std::int16_t> buffer(CHUNK);
            for (int i = 0; i < CHUNK; ++i) {
                // Time comes from the running sample position across all buffers so far, so the
                // 220 Hz sine continues smoothly from one buffer to the next.
                const double t =
                    static_cast<double>(buffers.size() * CHUNK + static_cast<std::size_t>(i)) /
                    rate;
                const double v = amplitude * std::sin(2 * M_PI * 220 * t) + room(random);
                buffer[static_cast<std::size_t>(i)] =
                    static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
            }
            buffers.push_back(std::move(buffer));
        }
    };
    // Ten rounds of 5 s of room noise alone (amplitude 0 leaves noise of standard deviation 45),
    // each followed by one 8000-amplitude buffer, put about 50 s of audio before the phrase.
    for (int click = 0; click < 10; ++click) {
        add(buffers_for(5), 0);
        add(1, 8000);
    }
    // The phrase is 8 s of a 6000-amplitude sine, followed by 2 s of room noise.
    add(buffers_for(8), 6000);
    add(buffers_for(2), 0);
    return buffers;
}

void bench_detection(int rate) {
    const auto buffers = room_and_phrase(rate);
    std::size_t read = 0;
    const double ms = median_ms([&] {
        std::size_t at = 0;
        // The reader hands out the buffers in order and an empty vector after the last; at records
        // how many were taken, so the audio time below counts only what detection actually read.
        const sr::Phrase phrase = sr::detect_phrase(sr::Recognizer(), rate, CHUNK, [&] {
            return at < buffers.size() ? buffers[at++] : std::vector<std::int16_t>{};
        });
        read = at;
        if (phrase.samples.empty()) std::puts("  (no phrase found)");
    });
    // Seconds of audio read, e.g. 700 buffers at 16000 Hz is 700 × 1024 / 16000 = 44.8 s; dividing
    // by the time gives the real-time factor.
    const double audio_s = static_cast<double>(read * CHUNK) / rate;
    std::printf("phrase detection at %5d Hz: %.1f s of audio in %.2f ms = %.0fx real time "
                "(goal >= 1000x)\n",
                rate, audio_s, ms, audio_s * 1000 / ms);
}

std::vector<std::int16_t> voice_like(int rate, double seconds) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 600);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Pitch wobbles between 120 and 240 Hz, and a 4 Hz envelope scales 9000 by 0.2 to 1.0,
        // with noise of standard deviation 600 on top; the fixed seed gives the same sound on
        // every run.
        const double v = 9000 * std::sin(2 * M_PI * (180 + 60 * std::sin(3 * t)) * t) *
                             (0.6 + 0.4 * std::sin(2 * M_PI * 4 * t)) +
                         noise(random);
        samples[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return samples;
}

// The file's samples, repeated or cut to `seconds`.
std::vector<std::int16_t> from_file(const char* path, int rate, double seconds) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int16_t> file;
    std::int16_t s = 0;
    // Samples are read two bytes at a time in host byte order; a trailing odd byte fails the read
    // and is dropped.
    while (in.read(reinterpret_cast<char*>(&s), 2))
        file.push_back(s);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    // Shorter files repeat from the start and longer ones are cut off; an empty or unreadable file
    // leaves all samples at zero.
    for (std::size_t i = 0; i < samples.size() && !file.empty(); ++i)
        samples[i] = file[i % file.size()];
    return samples;
}

void bench_flac(const std::vector<std::int16_t>& samples, int rate, const char* what) {
    std::size_t bytes = 0;
    const double ms = median_ms([&] { bytes = sr::encode_flac(samples, rate).size(); });
    // The ratio compares raw size (2 bytes per sample) with the FLAC size, e.g. 160,000 samples =
    // 320,000 bytes over a 100,000-byte FLAC gives 3.20.
    std::printf("FLAC of a 10 s %s at %5d Hz: %.2f ms, %zu bytes (ratio %.2f) (goal <= 20 ms)\n",
                what, rate, ms, bytes,
                static_cast<double>(samples.size() * 2) / static_cast<double>(bytes));
}

} // namespace

int main(int argc, char** argv) {
    for (const int rate : {16000, 44100, 48000})
        bench_detection(rate);
    if (argc >= 3) {
        // Arguments are taken as RAW RATE pairs; an unpaired last argument is ignored, so with
        // argc = 4 only argv[1] and argv[2] are used.
        for (int i = 1; i + 1 < argc; i += 2) {
            const int rate = std::stoi(argv[i + 1]);
            bench_flac(from_file(argv[i], rate, 10), rate, "spoken phrase");
        }
    } else {
        for (const int rate : {16000, 44100})
            bench_flac(voice_like(rate, 10), rate, "voice-like sound");
    }
    return 0;
}
