#pragma once
// Key decoding: terminal input bytes -> keys in the PC joined form (one byte for a plain key,
// 0x00 and the PC extended code for a special key). Pure: no I/O, no state.

#include <cstddef>
#include <string>
#include <string_view>

namespace ltsb::host::keys {

// Extended-key prefix of the PC joined form.
inline constexpr char prefix = '\0';

// Where the bytes come from. A terminal sends Alt chords and the NUL keystroke in forms of its
// own; a pipe or a file may already hold keys in the PC joined form.
enum class Origin { Stream, Terminal };

struct Decoded {
    enum class Kind {
        Key,      // `key` holds a whole key; `used` bytes make it
        NeedMore, // the bytes start a key or a sequence that is not complete yet
        Swallow,  // `used` bytes are a sequence with no key of ours: drop them
        // `used` bytes begin a sequence too long to be a key: drop them, and then drop what
        // follows up to and including the sequence's final byte (decode_noise).
        SwallowMore,
    };
    Kind kind = Kind::NeedMore;
    std::string key;
    std::size_t used = 0;
};

// Decodes the first key of `bytes` (not empty). `at_end` says that no more bytes will follow
// soon (end of input, or the short wait after an Escape has passed): then a lone Escape is the
// Escape key and an unfinished sequence is swallowed, so the result is never NeedMore.
//
// Enter (CR or LF) gives 0x0D, DEL 0x08, and every other byte (UTF-8 included) is a key by
// itself. From a stream, a 0x00 byte passes through as the prefix together with the byte after
// it, and an Escape that does not start `ESC [` or `ESC O` is the Escape key alone, the byte
// after it left in place. From a terminal, a 0x00 byte is the NUL keystroke (Ctrl+Space), the
// extended key 0x00 0x03, and Escape followed at once by a letter or a digit is that Alt chord,
// an extended key with the PC code (Alt+Q is 0x00 0x10); `ESC O` with nothing after it is Alt+O.
// A sequence longer than 32 bytes is noise whichever way its bytes arrive: swallowed up to and
// including its final byte.
Decoded decode(std::string_view bytes, bool at_end, Origin origin = Origin::Stream);

// After SwallowMore: the bytes of `bytes` that still belong to the noise. Swallow when its final
// byte ends it, or a byte that cannot belong to a sequence (left in place; `used` may then be
// 0); SwallowMore when all of `bytes` belongs to it and more may follow.
Decoded decode_noise(std::string_view bytes);

} // namespace ltsb::host::keys
