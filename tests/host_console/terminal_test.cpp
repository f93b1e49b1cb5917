// Raw mode on a real terminal, tried through a pseudo-terminal: the driver program runs with
// the terminal as its standard input and controlling terminal; the test types and checks.

#include "driver.hpp"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class PtySession {
public:
    explicit PtySession(const std::vector<std::string>& steps) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        int err_pipe[2];
        if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe");
        initial_ = settings();

        std::vector<std::string> arg_text{host_console_test::driver_path().string()};
        arg_text.insert(arg_text.end(), steps.begin(), steps.end());
        std::vector<char*> argv;
        for (auto& a : arg_text)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) become_driver(argv, err_pipe[1]);
        ::close(err_pipe[1]);
        err_ = err_pipe[0];
    }
    ~PtySession() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(err_);
        ::close(master_);
        ::close(slave_);
    }
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    const termios& initial() const { return initial_; }
    pid_t pid() const { return pid_; }

    // Waits (bounded) until the terminal's settings satisfy `ok`.
    bool wait_for(const std::function<bool(const termios&)>& ok) const {
        for (int i = 0; i < 5000; ++i) {
            if (ok(settings())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool wait_for_raw() const {
        return wait_for([](const termios& t) { return (t.c_lflag & ICANON) == 0; });
    }
    bool wait_for_canonical() const {
        return wait_for([](const termios& t) { return (t.c_lflag & ICANON) != 0; });
    }

    void type(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }

    // Waits for the driver to end; its exit status, or 128 + the signal that ended it.
    int finish() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    // After finish(): what the driver reported, and what the terminal showed.
    std::string reports() const { return drain(err_); }
    std::string screen() const { return drain(master_); }

private:
    // In the child: only calls that are safe after fork, then exec.
    [[noreturn]] void become_driver(std::vector<char*>& argv, int err) const {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::setsid();
        ::ioctl(slave_, TIOCSCTTY, 0);
        ::dup2(slave_, 0);
        ::dup2(slave_, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    static std::string drain(int fd) {
        std::string out;
        char buf[512];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            out.append(buf, size_t(n));
        return out;
    }

    int master_ = -1, slave_ = -1, err_ = -1;
    pid_t pid_ = -1;
    termios initial_{};
};

void expect_same_settings(const termios& got, const termios& want) {
    EXPECT_EQ(got.c_iflag, want.c_iflag);
    EXPECT_EQ(got.c_oflag, want.c_oflag);
    EXPECT_EQ(got.c_cflag, want.c_cflag);
    EXPECT_EQ(got.c_lflag, want.c_lflag);
    EXPECT_EQ(0, std::memcmp(got.c_cc, want.c_cc, sizeof got.c_cc));
}

TEST(Terminal, RawOnlyWhileAKeyIsAwaitedThenEchoedLines) {
    PtySession s({"readKey", "readKey", "sintReadln"});
    ASSERT_TRUE(s.wait_for_raw());
    const termios raw = s.settings();
    EXPECT_EQ(raw.c_lflag & ECHO, 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must still raise SIGINT";
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    s.type("\x1b[A");
    // The code byte comes from what was read already; the line is read with the usual
    // settings, the terminal echoing.
    ASSERT_TRUE(s.wait_for_canonical());
    expect_same_settings(s.settings(), s.initial());
    s.type("olá\r");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.reports(), "readKey 00\nreadKey 48\nsintReadln olá\n");
    EXPECT_NE(s.screen().find("olá"), std::string::npos);
    expect_same_settings(s.settings(), s.initial());
}

TEST(Terminal, BytesTypedAheadInRawModeReachTheLineAndAreShown) {
    PtySession s({"readKey", "readKey", "sintReadln"});
    ASSERT_TRUE(s.wait_for_raw());
    s.type("\x1b[Babc\r");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.reports(), "readKey 00\nreadKey 50\nsintReadln abc\n");
    EXPECT_NE(s.screen().find("abc"), std::string::npos);
    expect_same_settings(s.settings(), s.initial());
}

TEST(Terminal, CtrlCWhileAKeyIsAwaitedInterruptsAndRestores) {
    PtySession s({"readKey"});
    ASSERT_TRUE(s.wait_for_raw());
    s.type("\x03");
    EXPECT_EQ(s.finish(), 130);
    EXPECT_EQ(s.reports(), "KeyboardInterrupt\n");
    expect_same_settings(s.settings(), s.initial());
}

TEST(Terminal, FatalSignalsRestoreTheTerminalAndStillEndTheProgram) {
    struct Case {
        int signal;
        bool exact; // a sanitizer build may report SIGSEGV itself and exit with its own status
    };
    for (const Case c :
         {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGABRT, true}, Case{SIGSEGV, false}}) {
        SCOPED_TRACE(strsignal(c.signal));
        PtySession s({"readKey"});
        ASSERT_TRUE(s.wait_for_raw());
        ::kill(s.pid(), c.signal);
        const int status = s.finish();
        if (c.exact)
            EXPECT_EQ(status, 128 + c.signal);
        else
            EXPECT_NE(status, 0);
        expect_same_settings(s.settings(), s.initial());
    }
}

TEST(Terminal, ClearScreenClearsATerminal) {
    PtySession s({"clrScr"});
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.screen(), "\x1b[H\x1b[2J");
}

} // namespace
