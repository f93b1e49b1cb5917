#pragma once
// The host library's screen output: standard output, flushed at once.

#include <string>
#include <string_view>

namespace ltsb::host {

// Writes a text to standard output as it is shown (shown_on_screen) and flushes. Throws
// std::runtime_error when that fails.
void write_out(std::string_view text);

// Writes the bytes unchanged: for the terminal's own control sequences. Throws as write_out.
void write_raw(std::string_view bytes);

// A text as the screen shows it: control characters other than line feed and tab (C0, DEL and
// C1) written as `\xNN`, so that no text can move the cursor, retitle or clear the terminal.
// Everything else, bytes that are not UTF-8 included, passes unchanged.
std::string shown_on_screen(std::string_view text);

// Clears a terminal screen and homes the cursor; nothing when standard output is not one.
void clear_screen();

} // namespace ltsb::host
