// Key decoding over any bytes, read the way the terminal reader does: the first byte says
// whether the input has ended, the rest are decoded key by key.

#include "ltsb/host/keys.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace keys = ltsb::host::keys;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool at_end = (data[0] & 1) != 0;
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    while (!rest.empty()) {
        const keys::Decoded decoded = keys::decode(rest, at_end);
        if (decoded.kind == keys::Decoded::Kind::NeedMore) {
            if (at_end) __builtin_trap(); // at the end a sequence is never left waiting
            break;
        }
        if (decoded.used == 0 || decoded.used > rest.size()) __builtin_trap();
        if (decoded.kind == keys::Decoded::Kind::Key && decoded.key.empty()) __builtin_trap();
        rest.remove_prefix(decoded.used);
    }
    return 0;
}
