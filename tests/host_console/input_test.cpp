// The shared input over a pipe: keys and lines from one buffer, line ends, end of input, Ctrl+C.

#include "ltsb/host/input.hpp"
#include "ltsb/host/interrupt.hpp"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ltsb::host::EndOfInput;
using ltsb::host::Input;
using namespace std::string_literals;

// Owns both ends of a pipe; closing the writer is what makes the reader see end of input.
class Pipe {
public:
    Pipe() {
        if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    }
    ~Pipe() {
        // close_writer marks its end as -1, so a writer that is already closed is not closed
        // twice.
        close_writer();
        ::close(fds_[0]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int reader() const { return fds_[0]; }
    void write(const std::string& bytes) const {
        // Nothing reads while a test writes, so each write must fit in the pipe's buffer.
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void close_writer() {
        if (fds_[1] >= 0) ::close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int fds_[2];
};

// An input over a pipe holding `bytes` and then its end; what it echoes is kept.
struct Fed {
    explicit Fed(const std::string& bytes) {
        pipe.write(bytes);
        pipe.close_writer();
    }
    Pipe pipe;
    std::string echoed;
    // Declared after pipe, so the pipe is open when the input takes its reader; the constructor
    // body writes only after all members exist.
    Input input{pipe.reader(), [this](std::string_view s) { echoed += s; }};
};

std::string key(Input& in) {
    return std::string(1, in.read_key().byte);
}

TEST(Input, KeysAndLinesShareOneBuffer) {
    // The up arrow comes out as the two keys \0 and H, and then the line reader gets "hello" from
    // the same buffer; the \0 P pair is split, with P held back while read_line takes "abc". The
    // echo holds only the lines, each with a newline.
    Fed fed("\x1b[Ahello\r\n\0Pabc"s);
    EXPECT_EQ(key(fed.input), "\0"s);
    EXPECT_EQ(key(fed.input), "H");
    EXPECT_EQ(fed.input.read_line(), "hello"); // read ahead with the arrow, not lost
    EXPECT_EQ(key(fed.input), "\0"s);
    EXPECT_EQ(fed.input.read_line(), "abc"); // the pending code stays for the key reader
    EXPECT_EQ(key(fed.input), "P");
    EXPECT_THROW(fed.input.read_line(), EndOfInput);
    EXPECT_EQ(fed.echoed, "hello\nabc\n");
}

// Each line-end form counts once, a last line with no end is still a line, and escape bytes inside
// a line are kept as they are.
TEST(Input, LinesEndWithLfCrLfOrLoneCr) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n\n", {"", ""}},
        {"sem fim", {"sem fim"}},
        {"olá, ação\n", {"olá, ação"}},
        {"tab\tand \x1b[A kept\n", {"tab\tand \x1b[A kept"}},
        {"", {}},
    };
    for (const auto& [bytes, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        Fed fed(bytes);
        for (const auto& line : lines)
            EXPECT_EQ(fed.input.read_line(), line);
        EXPECT_THROW(fed.input.read_line(), EndOfInput);
    }
}

// A CR ends the line at once without waiting for an LF, yet an LF that follows in a later write is
// not taken as an empty line.
TEST(Input, CrAndItsLfInSeparateWritesMakeOneLineEnd) {
    Pipe pipe;
    Input input(pipe.reader(), [](std::string_view) {});
    pipe.write("a\r");
    EXPECT_EQ(input.read_line(), "a");
    pipe.write("\nb\n");
    pipe.close_writer();
    EXPECT_EQ(input.read_line(), "b");
}

TEST(Input, EndOfInputAfterWhatCanBeDecoded) {
    // Keys are read until the end, and then one more read must throw EndOfInput with this message;
    // the case with 300 zeros spans more than one read.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"", {}},
        {"ab\x1b[1", {"a", "b"}}, // a sequence cut short is dropped
        {"\x1b", {"\x1b"}},       // a lone Escape is a key
        {"\x1b[A\x1b", {"\0"s, "H", "\x1b"}},
        {"\x1b[99~x", {"x"}}, // an unknown sequence is swallowed whole
        {"\x1b[" + std::string(300, '0') + "1;5Ax", {"x"}}, // noise, longer than one read
        {"\0"s, {"\0"s}},                                   // a prefix with nothing after it
        {"\xc3\xa7", {"\xc3", "\xa7"}},                     // UTF-8 comes one byte per call
    };
    for (const auto& [bytes, keys] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        Fed fed(bytes);
        for (const auto& k : keys)
            EXPECT_EQ(key(fed.input), k);
        try {
            key(fed.input);
            ADD_FAILURE() << "no end-of-input error";
        } catch (const EndOfInput& e) {
            EXPECT_STREQ(e.what(), "fim da entrada: não há mais teclas");
        }
    }
}

TEST(Input, EachByteTellsTheKeyItBegins) {
    // For a UTF-8 pair, the first byte reports both bytes and the second only itself; for the \0 ^
    // key that ESC [1;5P becomes, the \0 reports the pair and the ^ reports nothing.
    Fed fed("\xc3\xa7\x1b[1;5Px"s);
    const std::vector<std::pair<char, std::string>> expected = {
        {'\xc3', "\xc3\xa7"}, {'\xa7', "\xa7"}, {'\0', "\0^"s}, {'^', ""}, {'x', "x"}};
    for (const auto& [byte, begins] : expected) {
        const auto got = fed.input.read_key();
        EXPECT_EQ(got.byte, byte);
        EXPECT_EQ(got.begins, begins);
    }
}

TEST(Input, LoneEscapeIsAKeyWhenNothingFollowsSoon) {
    Pipe pipe;
    Input input(pipe.reader(), [](std::string_view) {});
    pipe.write("\x1b");
    EXPECT_EQ(key(input), "\x1b"); // the writer is still open: the short wait decides
    pipe.write("x");
    EXPECT_EQ(key(input), "x");
}

class InputInterrupt : public testing::Test {
protected:
    // The handler is installed and any pending Ctrl+C is cleared before each test, and cleared
    // again after, so one test's interrupt does not reach the next.
    void SetUp() override {
        ltsb::interrupt::install();
        ltsb::interrupt::reset();
    }
    void TearDown() override { ltsb::interrupt::reset(); }
};

TEST_F(InputInterrupt, CtrlCBeforeTheWaitRaises) {
    Pipe pipe;
    Input input(pipe.reader(), [](std::string_view) {});
    std::raise(SIGINT);
    // One Ctrl+C makes both reads throw, so throwing does not clear it.
    EXPECT_THROW(input.read_key(), ltsb::KeyboardInterrupt);
    EXPECT_THROW(input.read_line(), ltsb::KeyboardInterrupt);
}

TEST_F(InputInterrupt, CtrlCDuringTheWaitRaisesAndLosesNoBytes) {
    Pipe pipe;
    Input input(pipe.reader(), [](std::string_view) {});
    // The interrupt comes 100 ms in, while read_line is waiting on an empty pipe.
    std::thread presser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::raise(SIGINT);
    });
    EXPECT_THROW(input.read_line(), ltsb::KeyboardInterrupt);
    presser.join();
    // Cleared by hand, since the pending interrupt would otherwise make the next read throw too.
    ltsb::interrupt::reset();
    pipe.write("ok\n");
    EXPECT_EQ(input.read_line(), "ok");
}

} // namespace
