#pragma once
// Key decoding: terminal input bytes -> keys in the PC joined form (one byte for a plain key,
// 0x00 and the PC extended code for a special key). Pure: no I/O, no state.

#include <cstddef>
#include <string>
#include <string_view>

namespace ltsb::host::keys {

// Extended-key prefix of the PC joined form.
inline constexpr char prefix = '\0';

struct Decoded {
    enum class Kind {
        Key,      // `key` holds a whole key; `used` bytes make it
        NeedMore, // the bytes start a key or a sequence that is not complete yet
        Swallow,  // `used` bytes are a sequence with no key of ours: drop them
    };
    Kind kind = Kind::NeedMore;
    std::string key;
    std::size_t used = 0;
};

// Decodes the first key of `bytes` (not empty). `at_end` says that no more bytes will follow
// soon (end of input, or the short wait after an Escape has passed): then a lone Escape is the
// Escape key and an unfinished sequence is swallowed, so the result is never NeedMore.
//
// Enter (CR or LF) gives 0x0D, DEL 0x08, a 0x00 byte passes through as the prefix together with
// the byte after it, and every other byte (UTF-8 included) is a key by itself. An Escape that
// does not start `ESC [` or `ESC O` is the Escape key alone, the byte after it left in place.
Decoded decode(std::string_view bytes, bool at_end);

} // namespace ltsb::host::keys
