#pragma once
// What the SDL `disk` audio driver recorded, and the few measures the voice tests take of it.

#include "ltsb/host/audio_layout.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace voice_test {

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets the SDL disk driver's variables for the next device open and puts them back after.
// How fast the device takes its buffers.
enum class Pace {
    real_time, // about 4 % fast
    fast,      // a buffer of 11.6 ms every millisecond: still slower than the voice makes sound
    flat_out,  // as fast as it can, outrunning the voice on long texts
};
class DiskOutput {
public:
    DiskOutput(const std::filesystem::path& file, Pace pace);
    ~DiskOutput();
    DiskOutput(const DiskOutput&) = delete;
    DiskOutput& operator=(const DiskOutput&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A recording folded to one channel, samples in [-1, 1].
struct Recording {
    std::vector<float> samples;
    int rate = 0;
    double seconds(std::size_t index) const { return static_cast<double>(index) / rate; }
    double duration() const { return seconds(samples.size()); }
};

// Samples in `layout` (signed 16-bit or 32-bit float, little-endian), folded to one channel.
Recording from_pcm(std::span<const std::uint8_t> bytes, const ltsb::host::AudioLayout& layout);
// The same, read from a raw file.
Recording read_recording(const std::filesystem::path& file, const ltsb::host::AudioLayout& layout);
// 16-bit mono samples as a Recording.
Recording from_samples(std::span<const std::int16_t> samples, int rate);

// Root-mean-square level of each `frame_ms` slice.
std::vector<double> envelope(const Recording& r, double frame_ms);

// Amplitude of the `hz` component of samples [from, to) (Goertzel).
double tone_level(const Recording& r, double hz, std::size_t from, std::size_t to);

// Stretches of sound (any sample not exactly zero), split by at least `gap_ms` of zeros.
struct Span {
    std::size_t from = 0, to = 0; // samples [from, to)
};
std::vector<Span> sounding_spans(const Recording& r, double gap_ms);

// Where `needle` fits best in `haystack`, by normalised correlation.
struct Match {
    std::size_t offset = 0;
    double correlation = -1;
};
Match best_match(std::span<const double> haystack, std::span<const double> needle);

} // namespace voice_test
