#include "ltsb/host/script.hpp"

#include "ltsb/host/wait.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ltsb::host {
namespace {

// A started child, reaped exactly once: by wait(), or, on any other way out (Ctrl+C), killed
// and reaped by the destructor so no zombie and no stray script outlive the call.
class Child {
public:
    explicit Child(const std::string& path) {
        char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
        // Spawn errors (missing file, no permission, not a program) come back here, not in
        // the child.
        if (const int error = ::posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ);
            error != 0)
            throw std::runtime_error("executaScript: não foi possível executar '" + path +
                                     "': " + std::strerror(error));
        // Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage; ask the kernel.
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    ~Child() {
        if (pidfd_ >= 0) ::close(pidfd_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Blocks until the child ends, Ctrl+C watched; its raw wait status.
    int wait() {
        for (;;) {
            // Without a pidfd (an old kernel), look again every 50 ms.
            if (pidfd_ >= 0)
                wait_readable(pidfd_, -1);
            else
                wait_readable(-1, 50);
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return status;
            }
            if (done < 0 && errno != EINTR)
                throw std::runtime_error(std::string("executaScript: waitpid: ") +
                                         std::strerror(errno));
        }
    }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
};

int exit_status(int status) {
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

int run_script(const std::string& path) {
    // What the program wrote so far belongs before what the script writes.
    std::fflush(stdout);
    Child child(path);
    return exit_status(child.wait());
}

} // namespace ltsb::host
