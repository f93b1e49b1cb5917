#include "ltsb/host/terminal.hpp"

#include <array>
#include <atomic>
#include <csignal>
#include <unistd.h>

namespace ltsb::host {
namespace {

// What a fatal-signal handler needs to put the terminal back. A handler can reach nothing but
// static storage, so this is the one piece of state kept outside the module object.
struct CrashRestore {
    termios saved{};
    volatile std::sig_atomic_t fd = -1; // -1 while no raw mode is active
};
CrashRestore crash_restore;

constexpr std::array<int, 8> fatal_signals{SIGSEGV, SIGBUS,  SIGFPE, SIGILL,
                                           SIGABRT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, fatal_signals.size()> earlier_actions{};

bool is_fault(int signal) {
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL;
}

// A request to end (kill, hang-up, Ctrl+\) ends the process by the signal's default action,
// whatever a library put in place before: a handler that only takes note would leave the
// program running.
bool is_request_to_end(int signal) {
    return signal == SIGTERM || signal == SIGHUP || signal == SIGQUIT;
}

extern "C" void on_fatal_signal(int signal, siginfo_t* info, void*) {
    // Only async-signal-safe calls here: tcsetattr, sigaction, signal, raise.
    const int fd = crash_restore.fd;
    if (fd >= 0) ::tcsetattr(fd, TCSANOW, &crash_restore.saved);
    for (std::size_t i = 0; i < fatal_signals.size(); ++i)
        if (fatal_signals[i] == signal) ::sigaction(signal, &earlier_actions[i], nullptr);
    if (is_request_to_end(signal)) ::signal(signal, SIG_DFL);
    // A fault the kernel raised happens again on return, now reaching the earlier action (a
    // sanitizer's report sees the true place); any other signal is sent again.
    if (is_fault(signal) && info != nullptr && info->si_code > 0) return;
    ::raise(signal);
}

void install_crash_handlers() {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
        // A signal the program has chosen to ignore stays ignored.
        ::sigaction(fatal_signals[i], nullptr, &earlier_actions[i]);
        if (earlier_actions[i].sa_handler == SIG_IGN) continue;
        ::sigaction(fatal_signals[i], &action, nullptr);
    }
}

termios raw_from(termios t) {
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

} // namespace

RawMode::RawMode(int fd) : fd_(fd) {
    if (::isatty(fd_) == 0 || ::tcgetattr(fd_, &saved_) != 0) return;
    install_crash_handlers();
    crash_restore.saved = saved_;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    crash_restore.fd = fd_;
    const termios raw = raw_from(saved_);
    // TCSANOW keeps what the user typed ahead; TCSAFLUSH would throw it away.
    active_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
    if (!active_) crash_restore.fd = -1;
}

RawMode::~RawMode() {
    if (!active_) return;
    ::tcsetattr(fd_, TCSANOW, &saved_);
    crash_restore.fd = -1;
}

} // namespace ltsb::host
