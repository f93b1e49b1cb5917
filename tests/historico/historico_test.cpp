/*
 * Tests lirato::HistoryFile, which appends records of lines to histórico.txt in the working
 * directory. The fixture makes a fresh folder the working directory for each test, and kept()
 * reads the file back as raw bytes after the writer is closed or destroyed. The cases cover
 * appending in both modes, refusing a record that is not UTF-8 as a whole, a write cut short by a
 * file-size limit, and an open that fails.
 */
#include "app/historico.hpp"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh folder, since the history file lives in the working directory.
class Historico : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep concurrent runs and different tests out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("historico-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
        // The old working directory is restored first, so the process is not left inside the
        // folder being removed.
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    static std::string kept() {
        std::ifstream in("histórico.txt", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

private:
    fs::path folder_, previous_;
};

TEST_F(Historico, RecordsAreAddedAfterWhatTheFileHolds) {
    // Each mode writes the same record through a fresh object, so the file must hold it twice; an
    // empty line stays an empty line, and a line holding a newline is written as it is.
    for (const auto mode : {lirato::HistoryMode::UpdateAppend, lirato::HistoryMode::Append}) {
        lirato::HistoryFile file(mode);
        file.write_record({"Usuário.", "", "linha 1\nlinha 2 😀"});
        file.close();
    }
    EXPECT_EQ(kept(), "Usuário.\n\nlinha 1\nlinha 2 😀\nUsuário.\n\nlinha 1\nlinha 2 😀\n");
}

TEST_F(Historico, ARecordWithALineThatIsNotUtf8IsRefusedWholeAndEarlierRecordsStay) {
    {
        lirato::HistoryFile file(lirato::HistoryMode::UpdateAppend);
        file.write_record({"Usuário.", "oi", "IA.", "olá"});
        // Each of these byte strings is not valid UTF-8.
        const std::string bad[] = {"caf\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                   "ok\xE2\x82"};
        for (const auto& line : bad) {
            SCOPED_TRACE(line);
            // The bad line in each place of a record: the path of an image description, or the
            // answer.
            for (const auto& record :
                 {std::vector<std::string>{"Usuário:", line, "IA:", "uma foto"},
                  std::vector<std::string>{"Usuário.", "oi", "IA.", line}}) {
                try {
                    file.write_record({record[0], record[1], record[2], record[3]});
                    ADD_FAILURE() << "accepted";
                } catch (const lirato::HistoryError& e) {
                    EXPECT_EQ(e.code().value(), EILSEQ);
                }
            }
        }
    }
    // Only the first record is there, so no refused record left any of its bytes behind.
    EXPECT_EQ(kept(), "Usuário.\noi\nIA.\nolá\n");
}

// A record that comes up against a file-size limit part way: in a child process, since the limit
// holds for the whole process. The child ignores SIGXFSZ as the program does.
TEST_F(Historico, ARecordCutShortByAFileSizeLimitLeavesTheFileAsItWas) {
    {
        lirato::HistoryFile file(lirato::HistoryMode::UpdateAppend);
        file.write_record({"Usuário.", "oi", "IA.", "olá"});
        file.close();
    }
    const std::string before = kept();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Twenty bytes over the current size lets the record of more than 1000 bytes start and
        // then run into the limit part way.
        const rlimit limit{before.size() + 20, before.size() + 20};
        // Each way the child can go wrong has its own exit status, and only an EFBIG system_error
        // gives 0; _exit skips the test framework's exit handling in the forked copy.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        try {
            lirato::HistoryFile file(lirato::HistoryMode::Append);
            file.write_record({"Usuário:", "foto.png", "IA:", std::string(1000, 'a')});
            ::_exit(11);
        } catch (const std::system_error& e) {
            ::_exit(e.code().value() == EFBIG ? 0 : 12);
        } catch (...) {
            ::_exit(13);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent compares with the snapshot taken before the fork, so none of the bytes that did
    // fit may remain.
    EXPECT_EQ(kept(), before);
}

TEST_F(Historico, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
    // A folder under the file's name makes the open fail with EISDIR.
    fs::create_directory("histórico.txt");
    try {
        lirato::HistoryFile file(lirato::HistoryMode::UpdateAppend);
        FAIL() << "opened";
    } catch (const lirato::HistoryError& e) {
        EXPECT_NE(std::string(e.what()).find("histórico.txt"), std::string::npos);
        EXPECT_EQ(e.code().value(), EISDIR);
    }
}

} // namespace
