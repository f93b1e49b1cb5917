/*
 * Runs the program as a child on a pseudo-terminal of its own, with standard error on a separate
 * pipe and a transcript file in a scratch folder, and reports how the child ended. run opens the
 * pty, records the slave's modes, then forks and execs. Its loop types the keys on the master once
 * ready_text shows up in the transcript, may then send a signal, and polls the master and the
 * error pipe every 20 ms. Once waitpid sees the child end, the pipe is read to its end, the
 * slave's modes are compared with those recorded and the transcript is read.
 */
#include "terminal_run.hpp"

#include "harness.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace terminal_run {
namespace fs = std::filesystem;
namespace {

// Owns one descriptor, closed by reset or the destructor; copying is deleted so it is never closed
// twice.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// A scratch folder for the transcript, removed with the object.
struct Scratch {
    fs::path path;
    Scratch() {
        // mkdtemp fills in the Xs in place, so the writable string buffer is passed and then taken
        // as the path.
        std::string templ = (fs::temp_directory_path() / "lirato-tty-XXXXXX").string();
        if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = templ;
    }
    ~Scratch() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing.
        fs::remove_all(path, ec);
    }
};

// The harness's environment, on a terminal that knows its key sequences.
harness::Run terminal_settings(const std::map<std::string, std::string>& env) {
    harness::Run settings;
    settings.env = env;
    // Set after copying env, so a TERM given there is overridden.
    settings.env["TERM"] = "xterm";
    return settings;
}

// The whole transcript is read again on each call, and run calls this on every pass until the keys
// are typed.
bool spoken(const fs::path& transcript, const std::string& text) {
    for (const auto& line : harness::read_transcript(transcript))
        if (line.value("op", "") == "sintWriteln" && line.value("text", "") == text) return true;
    return false;
}

// Only the flags and the control characters are compared; line speeds are not.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

[[noreturn]] void exec_child(const fs::path& cwd, int terminal, int err,
                             std::vector<std::string> env) {
    const rlimit no_core{0, 0}; // SIGQUIT would otherwise leave a core file
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::setsid();
    // setsid has just made the child a session leader with no terminal, which TIOCSCTTY needs to
    // take the slave as the controlling terminal; exit codes 125 to 127 tell which step failed.
    if (::ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(125);
    ::dup2(terminal, 0);
    ::dup2(terminal, 1);
    ::dup2(err, 2);
    if (::chdir(cwd.c_str()) != 0) _exit(126);
    // The pointers point into env, a by-value parameter that lives until execve, so they stay
    // valid.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = harness::program_path().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    _exit(127);
}

// Reads whatever is ready on `fd` into `sink`; closes it at its end.
void drain(Fd& fd, std::string* sink) {
    char buf[4096];
    // Called only after poll reported the descriptor ready.
    const ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n > 0) {
        if (sink != nullptr) sink->append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        fd.reset(); // a pty master reads EIO once every slave is closed
    }
}

} // namespace

Result run(const Run& run) {
    Scratch scratch;
    const fs::path transcript = scratch.path / "transcript.jsonl";
    Fd master, slave;
    if (::openpty(&master.fd, &slave.fd, nullptr, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    // The slave's modes before the run, compared with those after it to set terminal_restored.
    termios before{};
    ::tcgetattr(slave.fd, &before);
    int err_pipe[2];
    // With O_CLOEXEC, only the copy duplicated onto descriptor 2 outlives exec, and since the
    // parent closes its write end below, the read end reaches end of file once the child's
    // standard error is closed.
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    Fd err_read(err_pipe[0]), err_write(err_pipe[1]);
    ::fcntl(master.fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave.fd, F_SETFD, FD_CLOEXEC); // the child gets it as 0 and 1 only

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0)
        exec_child(run.cwd, slave.fd, err_write.fd,
                   harness::program_environment(terminal_settings(run.env), transcript));
    err_write.reset();

    Result result;
    // Not const: a sent signal can bring the deadline closer.
    auto deadline = std::chrono::steady_clock::now() + run.timeout;
    bool typed = false;
    bool signalled = false;
    while (master.fd >= 0 || err_read.fd >= 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Until the ready text is seen the keys are held back.
        if (!typed && spoken(transcript, run.ready_text)) {
            result.ready_seen = true;
            // Let the program reach its key wait (and its raw terminal mode) before typing.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (::write(master.fd, run.keys.data(), run.keys.size()) < 0)
                throw std::runtime_error("cannot type on the terminal");
            typed = true;
        }
        // An empty signal_when counts as holding, so the signal follows the keys on the next pass.
        if (typed && run.signal != 0 && !signalled &&
            (!run.signal_when || run.signal_when(harness::read_transcript(transcript)))) {
            // As with the keys: let the program reach the wait it is to be ended in.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, run.signal);
            signalled = true;
            // min keeps an earlier deadline: the program gets at most after_signal to end.
            deadline = std::min(deadline, std::chrono::steady_clock::now() + run.after_signal);
        }
        pollfd fds[2] = {{master.fd, POLLIN, 0}, {err_read.fd, POLLIN, 0}};
        // poll ignores a negative descriptor, so a closed one is simply skipped; the 20 ms limit
        // lets the deadline and the transcript be checked again.
        if (::poll(fds, 2, 20) < 0 && errno != EINTR) break;
        if (master.fd >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(master, nullptr);
        if (err_read.fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)))
            drain(err_read, &result.err);
        // The parent keeps the slave open, so the master never reports the end: watch the child.
        int status = 0;
        // WNOHANG keeps the loop going while the child runs.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // Whatever the child wrote before ending is read up to end of file before the report
            // is built.
            while (err_read.fd >= 0)
                drain(err_read, &result.err);
            // A child ended by a signal gets status -1 and that signal; one that exits gets signal
            // 0.
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            termios after{};
            ::tcgetattr(slave.fd, &after);
            // The slave is still open in the parent, so its modes can be read after the child is
            // gone.
            result.terminal_restored = same_modes(before, after);
            result.transcript = harness::read_transcript(transcript);
            return result;
        }
    }
    // Reached after a timeout's SIGKILL, an unrecoverable poll error or both descriptors closing;
    // the blocking wait reaps the child, and status and signal keep their defaults.
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.transcript = harness::read_transcript(transcript);
    return result;
}

std::vector<std::string> Result::texts(const std::string& op) const {
    return harness::texts(transcript, op);
}

std::vector<std::string> Result::ops() const {
    return harness::ops(transcript);
}

} // namespace terminal_run
