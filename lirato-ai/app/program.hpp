#pragma once
// The program from start to end, with its exit status as a value.

#include <ostream>

namespace lirato {

// Installs the Ctrl+C flag, brings up the layers in the program's load order, starts the mixer
// (44100 Hz, 16-bit, stereo, 512 frames) and runs start_program. Returns the exit status:
// 0 after the closing routine or an empty typed line; 1 after any error or the keyboard
// interrupt, which are reported as one line on `err` (after a line feed for the interrupt when
// `err_on_terminal`). Never throws.
int run_lirato(std::ostream& err, bool err_on_terminal) noexcept;

} // namespace lirato
