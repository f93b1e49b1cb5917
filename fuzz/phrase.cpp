// Phrase detection over any stream of samples: the first bytes set the recogniser's durations
// and the buffer size, the rest are the samples.

#include "sr/listen.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    sr::Recognizer settings;
    settings.pause_threshold = data[0] / 64.0;
    settings.non_speaking_duration = std::min(settings.pause_threshold, data[1] / 128.0);
    settings.phrase_threshold = data[2] / 128.0;
    settings.dynamic_energy_threshold = (data[3] & 1) != 0;
    const int chunk = 1 + (data[3] >> 1);
    const int sample_rate = 8000;
    std::size_t at = 4;
    const sr::BufferSource read = [&]() {
        std::vector<std::int16_t> buffer;
        const std::size_t bytes = std::min<std::size_t>(size - at, std::size_t(chunk) * 2) & ~1u;
        buffer.resize(bytes / 2);
        if (bytes > 0) std::memcpy(buffer.data(), data + at, bytes);
        at += bytes;
        return buffer;
    };
    try {
        const sr::Phrase phrase = sr::detect_phrase(settings, sample_rate, chunk, read);
        if (phrase.samples.size() > (size - 4) / 2) __builtin_trap(); // more than was heard
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
