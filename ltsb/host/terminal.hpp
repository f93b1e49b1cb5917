#pragma once
// The terminal's key mode: raw (no line editing, no echo) only while a key is awaited, and
// restored on every way out: scope exit, exceptions (Ctrl+C included) and fatal signals.

#include <termios.h>

namespace ltsb::host {

// Puts the terminal on `fd` into raw mode for the guard's lifetime: non-canonical, no echo,
// CR not turned into LF, no flow control, but ISIG kept so Ctrl+C still raises SIGINT. The
// saved settings come back in the destructor, and also when SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTERM, SIGHUP or SIGQUIT end the process while the guard lives (those handlers
// restore, then let a fault or SIGABRT take its earlier action and SIGTERM, SIGHUP and SIGQUIT
// their default one). Does nothing when `fd` is not a terminal.
// One guard at a time; the program has one thread.
class RawMode {
public:
    explicit RawMode(int fd);
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    int fd_;
    bool active_ = false;
    termios saved_{};
};

} // namespace ltsb::host
