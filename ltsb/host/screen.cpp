#include "ltsb/host/screen.hpp"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace ltsb::host {

void write_out(std::string_view text) {
    // Through stdio, so the order holds with any other writer on the same stream.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::clearerr(stdout);
        throw std::runtime_error("não foi possível escrever na saída padrão");
    }
}

void clear_screen() {
    if (::isatty(STDOUT_FILENO) == 1) write_out("\x1b[H\x1b[2J");
}

} // namespace ltsb::host
