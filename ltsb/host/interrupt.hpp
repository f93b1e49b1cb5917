#pragma once
// Ctrl+C: the handler only sets a flag and wakes waiters; blocking waits turn it into
// KeyboardInterrupt, which is deliberately not a std::exception so the error road lets it pass.

namespace ltsb {

struct KeyboardInterrupt {
    const char* what() const noexcept { return "KeyboardInterrupt"; }
};

namespace interrupt {

// Installs the SIGINT handler (idempotent).
void install();
// True once Ctrl+C has been pressed.
bool requested();
// Throws KeyboardInterrupt when requested().
void check();
// A descriptor that becomes readable when Ctrl+C is pressed; poll() it beside what you wait on.
int wake_fd();
// Forgets a request (tests only).
void reset();

} // namespace interrupt
} // namespace ltsb
