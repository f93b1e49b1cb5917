#pragma once
// A phrase as FLAC, encoded in memory.

#include <cstdint>
#include <span>
#include <string>

namespace sr {

// The FLAC stream (one channel, 16-bit, at `sample_rate`, best compression, 8192 bytes of
// padding, MD5 signature filled in) of the samples, as bytes. Throws std::runtime_error when the
// encoder refuses the rate or fails.
std::string encode_flac(std::span<const std::int16_t> samples, int sample_rate);

} // namespace sr
