/*
 * Escapes text for the terminal and writes it to standard output, flushing every write; write_out
 * passes text through shown_on_screen before write_raw, and clear_screen writes only when standard
 * output is a terminal.
 */
#include "ltsb/host/screen.hpp"

#include "ltsb/host/utf8.hpp"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace ltsb::host {

void write_raw(std::string_view bytes) {
    // Through stdio, so the order holds with any other writer on the same stream.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        // Clearing the error flag keeps a later write from throwing again for this old failure.
        std::clearerr(stdout);
        throw std::runtime_error("não foi possível escrever na saída padrão");
    }
}

void write_out(std::string_view text) {
    write_raw(shown_on_screen(text));
}

std::string shown_on_screen(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = utf8::first_char(text);
        // A byte that begins no complete UTF-8 character is taken alone, so the loop always
        // advances.
        if (length == 0 || length == utf8::incomplete) length = 1;
        const std::string_view character = text.substr(0, length);
        text.remove_prefix(length);
        if (character == "\n" || character == "\t" || !utf8::is_control(character)) {
            out += character;
            continue;
        }
        // Room for "\x", two hex digits and the NUL; for C1 U+0085 (bytes C2 85) the last byte
        // gives "\x85".
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x",
                      static_cast<unsigned char>(character.back()));
        out += escaped;
    }
    return out;
}

void clear_screen() {
    if (::isatty(STDOUT_FILENO) == 1) write_raw("\x1b[H\x1b[2J");
}

} // namespace ltsb::host
