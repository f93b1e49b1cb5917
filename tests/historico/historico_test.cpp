#include "app/historico.hpp"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs each test in a fresh folder, since the history file lives in the working directory.
class Historico : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("historico-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
    }
    void TearDown() override {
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
    for (const auto mode : {lirato::HistoryMode::UpdateAppend, lirato::HistoryMode::Append}) {
        lirato::HistoryFile file(mode);
        file.write_line("Usuário.");
        file.write_line("");
        file.write_line("linha 1\nlinha 2 😀");
        file.close();
    }
    EXPECT_EQ(kept(), "Usuário.\n\nlinha 1\nlinha 2 😀\nUsuário.\n\nlinha 1\nlinha 2 😀\n");
}

TEST_F(Historico, ALineThatIsNotUtf8IsRefusedWholeAndTheEarlierOnesStay) {
    {
        lirato::HistoryFile file(lirato::HistoryMode::UpdateAppend);
        file.write_line("Usuário.");
        const std::string bad[] = {"caf\xE9", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                   "ok\xE2\x82"};
        for (const auto& line : bad) {
            try {
                file.write_line(line);
                ADD_FAILURE() << "accepted";
            } catch (const lirato::HistoryError& e) {
                EXPECT_EQ(e.code().value(), EILSEQ);
            }
        }
    }
    EXPECT_EQ(kept(), "Usuário.\n");
}

TEST_F(Historico, AFileThatCannotBeOpenedIsAnErrorNamingIt) {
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
