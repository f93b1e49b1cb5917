// FLAC encoding of any phrase, read back by libFLAC's own decoder: the same samples at the same
// rate. The first two bytes choose the rate.

#include "sr/flac.hpp"

#include "flac_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
    const int rate = rates[data[0] % 8];
    std::vector<std::int16_t> samples((size - 2) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), data + 2, samples.size() * 2);
    const std::string flac = sr::encode_flac(samples, rate);
    const sr_testkit::DecodedFlac decoded = sr_testkit::decode_flac(flac);
    if (decoded.samples != samples || decoded.sample_rate != static_cast<unsigned>(rate))
        __builtin_trap();
    return 0;
}
