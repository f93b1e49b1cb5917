#include "sr/listen.hpp"

#include <cmath>
#include <deque>
#include <optional>
#include <stdexcept>
#include <utility>

namespace sr {
namespace {

using Buffer = std::vector<std::int16_t>;

// The buffer source, remembering that it has ended so that it is not read past its end.
struct Stream {
    const BufferSource& read;
    bool ended = false;

    std::optional<Buffer> next() {
        if (ended) return std::nullopt;
        Buffer buffer = read();
        if (buffer.empty()) {
            ended = true;
            return std::nullopt;
        }
        return buffer;
    }
};

struct Adaptation {
    bool dynamic = false;
    double damping = 1; // the weight the old threshold keeps after one buffer
    double ratio = 1;
};

struct Tally {
    int speech = 0; // buffers after the trigger, the closing quiet left out
    int pause = 0;  // the quiet buffers that closed the phrase
};

void check_settings(const Recognizer& settings, int sample_rate, int chunk) {
    if (sample_rate <= 0 || chunk <= 0)
        throw std::invalid_argument("listen: the sample rate and the chunk must be positive");
    if (!(settings.pause_threshold >= settings.non_speaking_duration &&
          settings.non_speaking_duration >= 0))
        throw std::invalid_argument(
            "listen: pause_threshold >= non_speaking_duration >= 0 must hold");
}

// Reads until a buffer is louder than the threshold, keeping only the last `keep` buffers (the
// loud one included). Only here does the threshold follow the room; the loud buffer leaves it be.
void wait_for_speech(Stream& stream, std::deque<Buffer>& frames, double& threshold,
                     const Adaptation& adaptation, int keep) {
    while (auto buffer = stream.next()) {
        const int energy = rms(*buffer);
        frames.push_back(std::move(*buffer));
        if (std::cmp_greater(frames.size(), keep)) frames.pop_front();
        if (energy > threshold) return;
        if (adaptation.dynamic) {
            const double target = energy * adaptation.ratio;
            threshold = threshold * adaptation.damping + target * (1 - adaptation.damping);
        }
    }
}

// Reads until more than `pause_limit` quiet buffers have come in a row, keeping them all.
Tally record_until_pause(Stream& stream, std::deque<Buffer>& frames, double threshold,
                         int pause_limit) {
    Tally tally;
    while (auto buffer = stream.next()) {
        const int energy = rms(*buffer);
        frames.push_back(std::move(*buffer));
        ++tally.speech;
        tally.pause = energy > threshold ? 0 : tally.pause + 1;
        if (tally.pause > pause_limit) break;
    }
    tally.speech -= tally.pause;
    return tally;
}

// Drops the closing quiet beyond `keep` buffers and joins what is left.
Buffer join_trimmed(std::deque<Buffer>& frames, int closing_quiet, int keep) {
    for (int i = 0; i < closing_quiet - keep; ++i)
        frames.pop_back();
    Buffer samples;
    for (const Buffer& buffer : frames)
        samples.insert(samples.end(), buffer.begin(), buffer.end());
    return samples;
}

} // namespace

int rms(std::span<const std::int16_t> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const std::int16_t s : samples)
        sum += static_cast<double>(s) * static_cast<double>(s);
    return static_cast<int>(std::sqrt(sum / static_cast<double>(samples.size())));
}

BufferCounts buffer_counts(const Recognizer& settings, int sample_rate, int chunk) {
    BufferCounts counts;
    counts.seconds_per_buffer = static_cast<double>(chunk) / sample_rate;
    const auto whole_buffers = [&](double seconds) {
        return static_cast<int>(std::ceil(seconds / counts.seconds_per_buffer));
    };
    counts.pause = whole_buffers(settings.pause_threshold);
    counts.phrase = whole_buffers(settings.phrase_threshold);
    counts.non_speaking = whole_buffers(settings.non_speaking_duration);
    return counts;
}

Phrase detect_phrase(const Recognizer& settings, int sample_rate, int chunk,
                     const BufferSource& read) {
    check_settings(settings, sample_rate, chunk);
    const BufferCounts counts = buffer_counts(settings, sample_rate, chunk);
    const Adaptation adaptation{
        settings.dynamic_energy_threshold,
        std::pow(settings.dynamic_energy_adjustment_damping, counts.seconds_per_buffer),
        settings.dynamic_energy_ratio};
    double threshold = settings.energy_threshold;
    Stream stream{read};
    for (;;) {
        // Each attempt starts afresh: a sound rejected as too short leaves nothing behind.
        std::deque<Buffer> frames;
        wait_for_speech(stream, frames, threshold, adaptation, counts.non_speaking);
        const Tally tally = record_until_pause(stream, frames, threshold, counts.pause);
        if (tally.speech >= counts.phrase || stream.ended)
            return {join_trimmed(frames, tally.pause, counts.non_speaking), threshold};
    }
}

AudioData Recognizer::listen(Microphone& source) {
    Phrase phrase = detect_phrase(*this, source.sample_rate(), Microphone::CHUNK,
                                  [&source] { return source.read(); });
    energy_threshold = phrase.energy_threshold;
    return AudioData{std::move(phrase.samples), source.sample_rate(), 2};
}

} // namespace sr
