#pragma once
// The host library's screen output: standard output, flushed at once.

#include <string_view>

namespace ltsb::host {

// Writes the bytes to standard output and flushes. Throws std::runtime_error when that fails.
void write_out(std::string_view text);

// Clears a terminal screen and homes the cursor; nothing when standard output is not one.
void clear_screen();

} // namespace ltsb::host
