// Running a script file: exit status, signals, files that cannot run, Ctrl+C.

#include "driver.hpp"
#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/script.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

namespace {

using host_console_test::TempDir;
using ltsb::host::run_script;

// Each body runs under /bin/sh; a script ended by a signal must give 128 plus its number, so kill
// -TERM $$ on the shell gives 128 + 15 = 143.
TEST(Script, GivesTheExitStatus) {
    const TempDir dir;
    const std::vector<std::pair<std::string, int>> cases = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -KILL $$", 128 + SIGKILL},
    };
    for (const auto& [body, status] : cases) {
        SCOPED_TRACE(body);
        // The same name is rewritten each round; the true argument is the one the not-executable
        // case below leaves off.
        const auto script = dir.file("s.sh", "#!/bin/sh\n" + body + "\n", true);
        EXPECT_EQ(run_script(script.string()), status);
    }
}

// No shell reads the name: spaces and shell characters are part of it.
TEST(Script, TakesTheNameAsItIs) {
    const TempDir dir;
    // Status 5 shows the file itself ran; had a shell parsed the name, the embedded exit 9 would
    // have given 9.
    const auto script = dir.file("um script; exit 9 $(x).sh", "#!/bin/sh\nexit 5\n", true);
    EXPECT_EQ(run_script(script.string()), 5);
}

TEST(Script, FileThatCannotRunIsAnErrorNamingIt) {
    const TempDir dir;
    // Four ways to fail: no execute permission, no #! line, a path that does not exist, and a
    // directory; each must throw runtime_error whose message holds the full path.
    const std::vector<std::string> names = {
        dir.file("not-executable.sh", "#!/bin/sh\nexit 0\n").string(),
        dir.file("no-interpreter-line.sh", "exit 0\n", true).string(),
        (dir.path() / "missing.sh").string(),
        dir.path().string(),
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        try {
            run_script(name);
            // Reached only when run_script returned instead of throwing.
            ADD_FAILURE() << "ran";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(Script, CtrlCStopsTheWaitAndLeavesNoChild) {
    ltsb::interrupt::install();
    // Clearing before the child starts means the SIGINT seen is the one raised below, not one left
    // from an earlier test.
    ltsb::interrupt::reset();
    const TempDir dir;
    const auto script = dir.file("long.sh", "#!/bin/sh\nexec sleep 60\n", true);
    // SIGINT arrives 200 ms in, while run_script waits on a child that would otherwise sleep 60 s.
    std::thread presser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::raise(SIGINT);
    });
    EXPECT_THROW(run_script(script.string()), ltsb::KeyboardInterrupt);
    presser.join();
    // Cleared again so the interrupt does not reach later tests.
    ltsb::interrupt::reset();
    errno = 0;
    // waitpid(-1, WNOHANG) fails with ECHILD only when the process has no child, running or
    // unreaped: the script was killed and reaped before the exception left run_script.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
