// A short scripted use of the terminal entries, as a program run with input from a file: what
// it returns, shows and writes to the transcript.

#include "driver.hpp"

#include <gtest/gtest.h>

namespace {

using host_console_test::run_driver;
using host_console_test::TempDir;
using namespace std::string_literals;

TEST(Session, ReturnsShowsAndRecordsEachCall) {
    const TempDir dir;
    const auto script = dir.file("s.sh", "#!/bin/sh\necho script\nexit 4\n", true);
    // Input traced: NUL gives readKey 00, P gives 50, ESC [ B gives 00 and its second half is
    // taken by sintReadKey as 50, so both key readers share the pending key; x is 78, olá ends at
    // CR LF, fim is a last line with no ending, and the final readKey finds nothing left.
    const auto r = run_driver({"clrScr", "write=Olá", "writeln=mundo", "readKey", "readKey",
                               "readKey", "sintReadKey", "sintReadKey", "sintReadln",
                               "executaScript=" + script.string(), "sintReadln", "readKey"},
                              "\0P\x1b[Bxolá\r\nfim"s);
    // Status 1 comes here with the one failed step, the last.
    EXPECT_EQ(r.status, 1);
    // Each step is reported on stderr as its name and result: None for output calls, a key as two
    // hex digits, a line's text, a script's exit status, or error with the message.
    EXPECT_EQ(r.err, "clrScr None\n"
                     "write None\n"
                     "writeln None\n"
                     "readKey 00\n"
                     "readKey 50\n"
                     "readKey 00\n"
                     "sintReadKey 50\n"
                     "sintReadKey 78\n"
                     "sintReadln olá\n"
                     "executaScript 4\n"
                     "sintReadln fim\n"
                     "readKey error: fim da entrada: não há mais teclas\n");
    // Not a terminal: no clearing; each line read is shown as a session would show it.
    EXPECT_EQ(r.out, "Olámundo\nolá\nscript\nfim\n");
    // The failed call writes nothing.
    EXPECT_EQ(r.transcript, (std::vector<std::string>{
                                R"({"op":"clrScr"})",
                                R"({"op":"write","text":"Olá"})",
                                R"({"op":"writeln","text":"mundo"})",
                                R"({"op":"readKey","key":"00"})",
                                R"({"op":"readKey","key":"50"})",
                                R"({"op":"readKey","key":"00"})",
                                R"({"op":"sintReadKey","key":"50"})",
                                R"({"op":"sintReadKey","key":"78"})",
                                R"({"op":"sintReadln","text":"olá"})",
                                R"({"op":"executaScript"})",
                                R"({"op":"sintReadln","text":"fim"})",
                            }));
}

TEST(Session, ControlCharactersReachTheScreenEscapedAndTheTranscriptAsTheyCame) {
    const auto r = run_driver({"write=a\x1b]0;pwned\x07\x1b[2J", "writeln=b\tc\x7f", "sintReadln"},
                              "li\x1b[Dnha\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "a\\x1b]0;pwned\\x07\\x1b[2Jb\tc\\x7f\nli\\x1b[Dnha\n");
    EXPECT_EQ(r.transcript, (std::vector<std::string>{
                                R"({"op":"write","text":"a\u001b]0;pwned\u0007\u001b[2J"})",
                                "{\"op\":\"writeln\",\"text\":\"b\\tc\x7f\"}",
                                R"({"op":"sintReadln","text":"li\u001b[Dnha"})",
                            }));
}

TEST(Session, EndOfInputOnALineIsAnOrdinaryError) {
    // Empty input: there is no line at all, not even an empty one.
    const auto r = run_driver({"sintReadln"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "sintReadln error: fim da entrada: não há mais linhas\n");
    // The failed read records nothing.
    EXPECT_TRUE(r.transcript.empty());
}

TEST(Session, ScriptThatCannotRunIsAnOrdinaryError) {
    // The path lies under a directory that does not exist; the error must name both the step and
    // the path.
    const auto r = run_driver({"executaScript=/nonexistent/s.sh"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("executaScript error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/nonexistent/s.sh"), std::string::npos) << r.err;
    EXPECT_TRUE(r.transcript.empty());
}

} // namespace
