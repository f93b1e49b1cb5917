#pragma once
// Reads a FLAC stream back with libFLAC's own decoder, so tests can check what was sent.

#include <cstdint>
#include <string_view>
#include <vector>

namespace sr_testkit {

struct DecodedFlac {
    std::vector<std::int16_t> samples; // the first channel
    unsigned sample_rate = 0;
    unsigned channels = 0;
    unsigned bits_per_sample = 0;
    std::uint64_t total_samples = 0; // as STREAMINFO states it
    unsigned max_blocksize = 0;
    bool md5_set = false;       // STREAMINFO carries a signature (checked while decoding)
    unsigned padding_bytes = 0; // all PADDING blocks together
    bool has_seektable = false;
};

// Decodes the whole stream; throws std::runtime_error when libFLAC cannot, or when the samples
// do not match the stream's MD5 signature.
DecodedFlac decode_flac(std::string_view bytes);

} // namespace sr_testkit
