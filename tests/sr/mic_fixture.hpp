#pragma once
// A spoken phrase fed through the real microphone path (PortAudio over ALSA) with no sound card:
// the phrase is a raw file, and a private ALSA configuration makes it the default input device.
// The configuration must be in the environment (ALSA_CONFIG_PATH) before PortAudio first starts
// in a process, so give it to a child: a program run by the test, or a forked child.
// Needs espeak-ng and sox (scripts/install-deps.sh installs them).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sr_testkit {

// espeak-ng's pt-br voice saying `text`, as headerless 16-bit mono at `rate` Hz, with `lead` and
// `tail` seconds of silence around it (the tail must cover all the reader takes after the
// phrase). Throws std::runtime_error when the tools fail.
void make_phrase(const std::filesystem::path& raw, const std::string& text, int rate,
                 double lead = 1.0, double tail = 3.0);

// Writes the configuration that makes `raw` (at `rate` Hz) the default input device; `rate`
// becomes the device's default rate and must be the file's.
void write_alsa_config(const std::filesystem::path& config, const std::filesystem::path& raw,
                       int rate);

// Writes a configuration whose only device is a sound card that is not there.
void write_no_device_config(const std::filesystem::path& config);

// The samples of a headerless 16-bit little-endian file.
std::vector<std::int16_t> read_raw(const std::filesystem::path& raw);

// All of it at once: the phrase and its configuration in `dir` ("phrase.raw", "asound.conf").
struct MicPhrase {
    std::filesystem::path raw;
    std::filesystem::path alsa_config; // the value for ALSA_CONFIG_PATH
    std::vector<std::int16_t> samples;
};
MicPhrase make_mic_phrase(const std::filesystem::path& dir, const std::string& text, int rate);

} // namespace sr_testkit
