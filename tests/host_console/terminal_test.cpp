// Raw mode on a real terminal, tried through a pseudo-terminal: the driver program runs with
// the terminal as its standard input and controlling terminal; the test types and checks.

#include "driver.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Runs the driver as a child on the slave side of a pseudo-terminal while the test holds the
// master: bytes written to the master are what the driver reads as typed, bytes read from it are
// what the driver showed. The driver's stderr goes to a separate pipe, so its reports never mix
// with the screen.
class PtySession {
public:
    // `setup` changes the terminal's settings before the driver starts.
    explicit PtySession(const std::vector<std::string>& steps,
                        const std::function<void(termios&)>& setup = {}) {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        // Applied to the slave before the fork, so the driver starts with these settings.
        if (setup) {
            termios t = settings();
            setup(t);
            ::tcsetattr(slave_, TCSANOW, &t);
        }
        int err_pipe[2];
        if (::pipe(err_pipe) != 0) throw std::runtime_error("pipe");
        // Taken after setup: restoring means going back to these settings, not to the
        // pseudo-terminal's defaults.
        initial_ = settings();

        // The argument vector is built before the fork so the child only has to exec; its pointers
        // point into arg_text, which the child's copy of memory still holds.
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
    // Only a child not yet reaped by finish, which sets pid_ to -1, is killed and waited for.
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

    // Read from the slave, which the parent keeps open, so the settings can still be checked after
    // the driver exits.
    termios settings() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    const termios& initial() const { return initial_; }
    pid_t pid() const { return pid_; }

    // Waits (bounded) until the terminal's settings satisfy `ok`.
    bool wait_for(const std::function<bool(const termios&)>& ok) const {
        // 5000 tries 2 ms apart: roughly a 10 s bound.
        for (int i = 0; i < 5000; ++i) {
            if (ok(settings())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The driver clearing ICANON is taken as the sign that raw mode is on and it awaits input;
    // bytes typed earlier would meet the canonical line discipline.
    bool wait_for_raw() const {
        return wait_for([](const termios& t) { return (t.c_lflag & ICANON) == 0; });
    }

    // Types all of `bytes`, however long, keeping what the screen shows meanwhile.
    void type(std::string_view bytes) {
        // The non-blocking write may take only part of a long paste; draining the screen each
        // round keeps the driver's echo from filling the master's output, which could stall the
        // driver and stop it reading.
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
            // FAIL only leaves this function; the test goes on.
            if (n < 0 && errno != EAGAIN) FAIL() << "cannot type: " << std::strerror(errno);
            shown_ += drain(master_);
            // Sleeps only when nothing was accepted this round.
            if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Waits for the driver to end; its exit status, or 128 + the signal that ended it.
    int finish() {
        int status = 0;
        // Reading the screen meanwhile: a driver with much to show must not block on it.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            shown_ += drain(master_);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        pid_ = -1;
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    // After finish(): what the driver reported, and what the terminal showed.
    std::string reports() const { return drain(err_); }
    // Bytes drained here are not kept in shown_, so a second call would miss them.
    std::string screen() { return shown_ + drain(master_); }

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
    // Reads until read returns 0 (end of file) or -1, as on the empty non-blocking master.
    static std::string drain(int fd) {
        std::string out;
        char buf[512];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            out.append(buf, size_t(n));
        return out;
    }

    // slave_ stays open in the parent after the fork, which keeps the settings checkable after the
    // driver ends.
    int master_ = -1, slave_ = -1, err_ = -1;
    pid_t pid_ = -1;
    termios initial_{};
    // Screen output gathered while typing and waiting.
    std::string shown_;
};

// Equal texts; a long one that differs is shown from where it differs, not whole.
void expect_same_text(const std::string& got, const std::string& want) {
    if (got == want) return;
    // The first differing byte; when got is a prefix of want, at is got.size() and got's excerpt
    // is empty.
    const auto at = static_cast<std::size_t>(
        std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
    ADD_FAILURE() << "texts of " << got.size() << " and " << want.size()
                  << " bytes differ from byte " << at << ": got "
                  << testing::PrintToString(got.substr(at, 40)) << ", want "
                  << testing::PrintToString(want.substr(at, 40));
}

// All four flag words and every control character; the speed fields are not compared.
void expect_same_settings(const termios& got, const termios& want) {
    EXPECT_EQ(got.c_iflag, want.c_iflag);
    EXPECT_EQ(got.c_oflag, want.c_oflag);
    EXPECT_EQ(got.c_cflag, want.c_cflag);
    EXPECT_EQ(got.c_lflag, want.c_lflag);
    EXPECT_EQ(0, std::memcmp(got.c_cc, want.c_cc, sizeof got.c_cc));
}

TEST(Terminal, RawWhileAKeyOrALineIsAwaitedThenRestored) {
    PtySession s({"readKey", "readKey", "sintReadln"});
    ASSERT_TRUE(s.wait_for_raw());
    const termios raw = s.settings();
    // Raw here means no echo and no CR-to-LF translation, but ISIG kept.
    EXPECT_EQ(raw.c_lflag & ECHO, 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl+C must still raise SIGINT";
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    // Up as ESC [ A is read as 00 then 48; the line ends at a bare CR, which the driver handles
    // itself since ICRNL is off.
    s.type("\x1b[A");
    s.type("olá\r");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.reports(), "readKey 00\nreadKey 48\nsintReadln olá\n");
    EXPECT_NE(s.screen().find("olá"), std::string::npos);
    expect_same_settings(s.settings(), s.initial());
}

// Everything is typed at once: the second readKey takes the rest of Down, and abc with CR, already
// buffered when sintReadln starts, must still reach the line and be echoed.
TEST(Terminal, BytesTypedAheadInRawModeReachTheLineAndAreShown) {
    PtySession s({"readKey", "readKey", "sintReadln"});
    ASSERT_TRUE(s.wait_for_raw());
    s.type("\x1b[Babc\r");
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.reports(), "readKey 00\nreadKey 50\nsintReadln abc\n");
    EXPECT_NE(s.screen().find("abc"), std::string::npos);
    expect_same_settings(s.settings(), s.initial());
}

// The terminal turns Ctrl+C into SIGINT, the interrupt, and Ctrl+\ into SIGQUIT, which ends
// the program as kill does.
TEST(Terminal, CtrlCAndCtrlBackslashWhileAKeyIsAwaitedRestore) {
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"\x03", 130, "KeyboardInterrupt\n"},
        {"\x1c", 128 + SIGQUIT, ""},
    };
    for (const auto& [typed, status, reports] : cases) {
        SCOPED_TRACE(testing::PrintToString(typed));
        PtySession s({"readKey"});
        ASSERT_TRUE(s.wait_for_raw());
        s.type(typed);
        EXPECT_EQ(s.finish(), status);
        EXPECT_EQ(s.reports(), reports);
        expect_same_settings(s.settings(), s.initial());
    }
}

TEST(Terminal, FatalSignalsRestoreTheTerminalAndStillEndTheProgram) {
    struct Case {
        int signal;
        bool exact; // a sanitizer build may report SIGSEGV itself and exit with its own status
    };
    for (const Case c : {Case{SIGTERM, true}, Case{SIGHUP, true}, Case{SIGQUIT, true},
                         Case{SIGABRT, true}, Case{SIGSEGV, false}}) {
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

// Keys a terminal sends in forms of its own, typed at once, as the key readers give them.
TEST(Terminal, KeysTypedOnATerminal) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<std::string> steps;
        std::string reports;
    };
    // The first string gets an explicit length of 5 because it starts with NUL, at which a C
    // string would end; a lone ESC with nothing after it is a key of its own, 1b.
    const std::vector<Case> cases = {
        {"NUL keystroke (Ctrl+Space), Down, Enter",
         std::string("\0\x1b[B\r", 5),
         {"readKey", "readKey", "readKey", "readKey", "readKey"},
         "readKey 00\nreadKey 03\nreadKey 00\nreadKey 50\nreadKey 0d\n"},
        {"Alt+P", "\x1bp", {"readKey", "readKey"}, "readKey 00\nreadKey 19\n"},
        {"Alt+Shift+Q", "\x1bQ", {"readKey", "readKey"}, "readKey 00\nreadKey 10\n"},
        {"Alt+1",
         "\x1b"
         "1",
         {"readKey", "readKey"},
         "readKey 00\nreadKey 78\n"},
        {"Alt+Shift+O", "\x1bO", {"readKey", "readKey"}, "readKey 00\nreadKey 18\n"},
        {"lone Escape", "\x1b", {"readKey"}, "readKey 1b\n"},
        {"Escape, then Escape", "\x1b\x1b", {"readKey", "readKey"}, "readKey 1b\nreadKey 1b\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtySession s(c.steps);
        ASSERT_TRUE(s.wait_for_raw());
        s.type(c.typed);
        EXPECT_EQ(s.finish(), 0);
        EXPECT_EQ(s.reports(), c.reports);
        expect_same_settings(s.settings(), s.initial());
    }
}

// Typing and pasting a line on a terminal: the line that comes back, and the screen.
TEST(Terminal, LinesTypedOnATerminal) {
    // About 30000 bytes, more than one write to the pseudo-terminal takes, so type must loop and
    // drain.
    std::string long_line;
    while (long_line.size() < 30000)
        long_line += "Olá, ação e coração não são canções; ";
    struct Case {
        const char* what;
        std::string typed;
        std::vector<std::string> steps;
        int status;
        std::string reports;
        // Left empty, the screen is not checked.
        std::string screen = {}; // when given, all the screen shows
        std::function<void(termios&)> setup = {};
    };
    // Both settings of IUTF8 must give the same line and screen: one BS, space, BS erases the
    // two-byte ç as a single cell.
    const auto iutf8_off = [](termios& t) { t.c_iflag &= ~tcflag_t{IUTF8}; };
    const auto iutf8_on = [](termios& t) { t.c_iflag |= IUTF8; };
    // In the control-characters case every key sequence, control byte and paste marker is dropped,
    // leaving only a and b.
    const std::vector<Case> cases = {
        {"a long paste",
         long_line + "\r",
         {"sintReadln"},
         0,
         "sintReadln " + long_line + "\n",
         long_line + "\r\n"},
        {"Backspace over ç, IUTF8 off",
         "aç\x7f"
         "b\r",
         {"sintReadln"},
         0,
         "sintReadln ab\n",
         "aç\b \bb\r\n",
         iutf8_off},
        {"Backspace over ç, IUTF8 on",
         "aç\x7f"
         "b\r",
         {"sintReadln"},
         0,
         "sintReadln ab\n",
         "aç\b \bb\r\n",
         iutf8_on},
        {"Backspace over three- and four-byte characters",
         "x€😀\x7f\x7f\r",
         {"sintReadln"},
         0,
         "sintReadln x\n"},
        {"Ctrl+H is Backspace too", "ab\bc\r", {"sintReadln"}, 0, "sintReadln ac\n"},
        {"Left inside a line", "ac\x1b[Db\r", {"sintReadln"}, 0, "sintReadln abc\n"},
        {"Home and End", "bc\x1b[Ha\x1b[Fd\r", {"sintReadln"}, 0, "sintReadln abcd\n"},
        {"Home and End, other forms",
         "bc\x1bOHa\x1b[4~d\r",
         {"sintReadln"},
         0,
         "sintReadln abcd\n"},
        {"Left and Right over ç", "çã\x1b[D\x1b[D\x1b[Cx\r", {"sintReadln"}, 0, "sintReadln çxã\n"},
        {"Delete", "abxc\x1b[D\x1b[D\x1b[3~\r", {"sintReadln"}, 0, "sintReadln abc\n"},
        {"Backspace and Delete at the ends",
         "\x7f"
         "a\x1b[3~\r",
         {"sintReadln"},
         0,
         "sintReadln a\n"},
        {"other keys and control characters stay out",
         "a\x01\x1b[15~\x1bp\x1b[1;5D\t\x1b[A\x1b\x1b[200~b\x1b[201~\x1b\r",
         {"sintReadln"},
         0,
         "sintReadln ab\n"},
        {"two pasted lines",
         "um\rdois\r",
         {"sintReadln", "sintReadln"},
         0,
         "sintReadln um\nsintReadln dois\n",
         "um\r\ndois\r\n"},
        {"pasted lines with CR LF and LF",
         "um\r\ndois\ntrês\r",
         {"sintReadln", "sintReadln", "sintReadln"},
         0,
         "sintReadln um\nsintReadln dois\nsintReadln três\n"},
        {"Ctrl+D on an empty line ends the input",
         "\x04",
         {"sintReadln"},
         1,
         "sintReadln error: fim da entrada: não há mais linhas\n"},
        {"Ctrl+D inside a line is left out",
         "a\x04"
         "b\r",
         {"sintReadln"},
         0,
         "sintReadln ab\n"},
        {"Ctrl+C interrupts", "ab\x03", {"sintReadln"}, 130, "KeyboardInterrupt\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh driver with its own terminal settings.
        PtySession s(c.steps, c.setup);
        ASSERT_TRUE(s.wait_for_raw());
        s.type(c.typed);
        EXPECT_EQ(s.finish(), c.status);
        expect_same_text(s.reports(), c.reports);
        if (!c.screen.empty()) expect_same_text(s.screen(), c.screen);
        expect_same_settings(s.settings(), s.initial());
    }
}

// No wait for raw mode: clrScr reads nothing, and its whole output is cursor home then erase
// display.
TEST(Terminal, ClearScreenClearsATerminal) {
    PtySession s({"clrScr"});
    EXPECT_EQ(s.finish(), 0);
    EXPECT_EQ(s.screen(), "\x1b[H\x1b[2J");
}

} // namespace
