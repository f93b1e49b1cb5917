// The text-to-speech side: the first byte chooses between reading a reply's audio and cutting
// a text into pieces (each then put in a request body, as the client does).

#include "gtts/batchexecute.hpp"
#include "gtts/tokenizer.hpp"

#include <cstddef>
#include <cstdint>
#include <glib.h>
#include <string>
#include <string_view>

namespace {

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0) {
        (void)gtts::audio_from_reply(rest);
        return 0;
    }
    // The answer's text always comes out of a JSON reply, so it is valid UTF-8.
    if (g_utf8_validate(rest.data(), static_cast<gssize>(rest.size()), nullptr) == FALSE) return 0;
    for (const std::string& piece : gtts::tokenize(rest)) {
        if (piece.empty() || code_points(piece) > gtts::max_piece_chars) __builtin_trap();
        if (g_utf8_validate(piece.data(), static_cast<gssize>(piece.size()), nullptr) == FALSE)
            __builtin_trap();
        (void)gtts::request_body(piece, "pt-br");
    }
    return 0;
}
