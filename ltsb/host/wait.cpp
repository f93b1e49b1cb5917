#include "ltsb/host/wait.hpp"

#include "ltsb/host/interrupt.hpp"

#include <array>
#include <cerrno>
#include <poll.h>
#include <system_error>

namespace ltsb::host {

bool wait_readable(int fd, int timeout_ms) {
    interrupt::install();
    interrupt::check();
    std::array<pollfd, 2> fds{{{fd, POLLIN, 0}, {interrupt::wake_fd(), POLLIN, 0}}};
    for (;;) {
        const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        // The flag, not the wake byte, is the truth: EINTR or a wake both lead here.
        interrupt::check();
        if (ready == 0) return false;
        if (ready > 0 && fds[0].revents != 0) return true;
        // A wake byte left over with no request standing: stop watching it for this wait.
        if (fds[1].revents != 0) fds[1].fd = -1;
    }
}

} // namespace ltsb::host
