/*
 * Turns SIGINT into a flag that requested() and check() read, plus a self-pipe whose read end
 * becomes readable on each signal so that a poll() can wake up. install() sets the handler once,
 * install() and wake_fd() both create the pipe lazily, and reset() clears the flag and drains the
 * pipe.
 */
#include "ltsb/host/interrupt.hpp"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ltsb::interrupt {
namespace {

// Written only by the handler and reset(); a volatile sig_atomic_t is the type a handler may store
// to.
volatile std::sig_atomic_t flag = 0;
int pipe_fds[2] = {-1, -1};

extern "C" void on_sigint(int) {
    flag = 1;
    if (pipe_fds[1] >= 0) {
        const char byte = 1;
        // The write end is non-blocking, so a full pipe drops the byte instead of blocking the
        // handler, and one unread byte already keeps the read end readable.
        [[maybe_unused]] const auto n = ::write(pipe_fds[1], &byte, 1);
    }
}

void make_pipe() {
    // On failure both ends are set to -1, so a later call tries again and wake_fd() returns -1
    // meanwhile.
    if (pipe_fds[0] >= 0) return;
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) pipe_fds[0] = pipe_fds[1] = -1;
}

} // namespace

void install() {
    static std::atomic<bool> done{false};
    if (done.exchange(true)) return;
    make_pipe();
    struct sigaction sa {};
    sa.sa_handler = on_sigint;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocked read returns EINTR and sees the flag
    sigaction(SIGINT, &sa, nullptr);
}

bool requested() { return flag != 0; }

void check() {
    if (requested()) throw KeyboardInterrupt{};
}

int wake_fd() {
    make_pipe();
    return pipe_fds[0];
}

void reset() {
    flag = 0;
    if (pipe_fds[0] >= 0) {
        char buf[64];
        // The read end is non-blocking, so the loop stops at -1 once the pipe is empty instead of
        // waiting.
        while (::read(pipe_fds[0], buf, sizeof buf) > 0) {
        }
    }
}

} // namespace ltsb::interrupt
