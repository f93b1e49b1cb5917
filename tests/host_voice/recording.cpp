/*
 * Turns raw device bytes or 16-bit samples into a mono float Recording and measures it. The
 * measures are an RMS envelope, the amplitude at one frequency (Goertzel), runs of nonzero
 * samples, and the best-correlated offset of one sequence in another. TempDir and DiskOutput are
 * scope guards. TempDir makes a temporary folder and removes it on destruction. DiskOutput points
 * SDL's disk driver at a file and restores the environment on destruction. Tests use DiskOutput
 * inside a TempDir, read the file with read_recording, then compare envelope sequences with
 * best_match.
 */
#include "recording.hpp"

#include <SDL_audio.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <numeric>
#include <stdexcept>
#include <string>

namespace voice_test {
namespace {

// Reads the whole file as bytes and throws runtime_error naming the file if it cannot be opened.
std::vector<std::uint8_t> read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
std::vector<float> fold(std::span<const std::uint8_t> bytes, int channels, float scale) {
    // The frame count truncates, so trailing bytes that do not fill a whole frame are ignored.
    const std::size_t frames = bytes.size() / (sizeof(T) * static_cast<std::size_t>(channels));
    std::vector<float> out(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            T v;
            // memcpy reads each sample from a byte offset that need not be aligned for T.
            std::memcpy(&v,
                        bytes.data() +
                            (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) *
                                sizeof(T),
                        sizeof(T));
            sum += static_cast<float>(v) / scale;
        }
        // Channels are averaged: stereo samples 0.5 and -0.5 fold to 0.
        out[f] = sum / static_cast<float>(channels);
    }
    return out;
}

// A null value unsets the variable, so restoring one that was absent leaves it absent.
void set_or_unset(const char* name, const char* value) {
    if (value != nullptr)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

} // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "host_voice.XXXXXX").string();
    // mkdtemp replaces XXXXXX in place, so the string must be writable and afterwards holds the
    // created path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

DiskOutput::DiskOutput(const std::filesystem::path& file, Pace pace) {
    // Each variable's previous value is saved, or nullopt when it was unset, before it is
    // overwritten.
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY"}) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name,
                            value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    set_or_unset("SDL_AUDIODRIVER", "disk");
    set_or_unset("SDL_DISKAUDIOFILE", file.c_str());
    // real_time leaves SDL_DISKAUDIODELAY unset, so the driver's default pacing applies.
    set_or_unset("SDL_DISKAUDIODELAY", pace == Pace::flat_out ? "0"
                                       : pace == Pace::fast   ? "1"
                                                              : nullptr);
}

DiskOutput::~DiskOutput() {
    for (const auto& [name, value] : saved_)
        set_or_unset(name.c_str(), value ? value->c_str() : nullptr);
}

Recording read_recording(const std::filesystem::path& file, const ltsb::host::AudioLayout& layout) {
    return from_pcm(read_all(file), layout);
}

// Only these two formats are read; any other format throws.
Recording from_pcm(std::span<const std::uint8_t> bytes, const ltsb::host::AudioLayout& layout) {
    switch (layout.format) {
    case AUDIO_S16LSB:
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.
        return {fold<std::int16_t>(bytes, layout.channels, 32768.0f), layout.freq};
    case AUDIO_F32LSB:
        return {fold<float>(bytes, layout.channels, 1.0f), layout.freq};
    default:
        throw std::runtime_error("unexpected format " + std::to_string(layout.format));
    }
}

Recording from_samples(std::span<const std::int16_t> samples, int rate) {
    Recording r{std::vector<float>(samples.size()), rate};
    for (std::size_t i = 0; i < samples.size(); ++i)
        r.samples[i] = static_cast<float>(samples[i]) / 32768.0f;
    return r;
}

std::vector<double> envelope(const Recording& r, double frame_ms) {
    // The frame length is rounded: 20 ms at 44100 Hz gives 882 samples. A trailing partial frame
    // is dropped by the loop condition.
    const auto frame = static_cast<std::size_t>(std::lround(frame_ms * r.rate / 1000.0));
    std::vector<double> out;
    for (std::size_t start = 0; start + frame <= r.samples.size(); start += frame) {
        double sum = 0;
        for (std::size_t i = start; i < start + frame; ++i)
            sum += double(r.samples[i]) * r.samples[i];
        out.push_back(std::sqrt(sum / static_cast<double>(frame)));
    }
    return out;
}

// Goertzel recurrence at angle w per sample. The squared magnitude is taken from the last two
// states. Scaling 2*sqrt(power)/n turns it into an amplitude, so a sine of amplitude A over whole
// cycles reads about A. Samples past the end of the recording are not counted, and an empty range
// returns 0.
double tone_level(const Recording& r, double hz, std::size_t from, std::size_t to) {
    const double w = 2.0 * std::numbers::pi * hz / r.rate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to && i < r.samples.size(); ++i) {
        const double s0 = r.samples[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    const double n = static_cast<double>(std::min(to, r.samples.size()) - std::min(from, to));
    return n > 0 ? 2.0 * std::sqrt(std::max(power, 0.0)) / n : 0.0;
}

std::vector<Span> sounding_spans(const Recording& r, double gap_ms) {
    // The gap in samples is truncated: 50 ms at 44100 Hz gives 2205 samples. A nonzero sample
    // fewer than that many samples after the last span's end extends that span; otherwise it
    // starts a new span.
    const auto gap = static_cast<std::size_t>(gap_ms * r.rate / 1000.0);
    std::vector<Span> spans;
    for (std::size_t i = 0; i < r.samples.size(); ++i) {
        if (r.samples[i] == 0.0f) continue;
        if (!spans.empty() && i - spans.back().to < gap)
            spans.back().to = i + 1;
        else
            spans.push_back({i, i + 1});
    }
    return spans;
}

// Computes the Pearson correlation at every offset. A window or needle with no variance scores -1,
// so flat stretches never win. An empty needle, or one longer than the haystack, returns offset 0
// with correlation -1. The strict comparison keeps the earliest offset on ties.
Match best_match(std::span<const double> haystack, std::span<const double> needle) {
    Match best;
    const std::size_t n = needle.size();
    if (n == 0 || haystack.size() < n) return best;
    const double needle_mean = std::accumulate(needle.begin(), needle.end(), 0.0) / double(n);
    for (std::size_t at = 0; at + n <= haystack.size(); ++at) {
        const auto window = haystack.subspan(at, n);
        const double mean = std::accumulate(window.begin(), window.end(), 0.0) / double(n);
        double cross = 0, a = 0, b = 0;
        for (std::size_t i = 0; i < n; ++i) {
            cross += (window[i] - mean) * (needle[i] - needle_mean);
            a += (window[i] - mean) * (window[i] - mean);
            b += (needle[i] - needle_mean) * (needle[i] - needle_mean);
        }
        const double c = (a > 0 && b > 0) ? cross / std::sqrt(a * b) : -1;
        if (c > best.correlation) best = {at, c};
    }
    return best;
}

} // namespace voice_test
