// What the screen shows of a text: no text can act on the terminal.

#include "ltsb/host/screen.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using ltsb::host::shown_on_screen;
using namespace std::string_literals;

TEST(Screen, ControlCharactersOtherThanLineFeedAndTabAreShownEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Olá, ação!\n", "Olá, ação!\n"},
        {"a\tb\nc", "a\tb\nc"},
        {"\x1b]0;pwned\x07\x1b[2J", R"(\x1b]0;pwned\x07\x1b[2J)"},
        {"linha\r\n", "linha\\x0d\n"},
        {"\0x"s, R"(\x00x)"},
        {"del\x7f", R"(del\x7f)"},
        {"\xc2\x9b"
         "2J",
         R"(\x9b2J)"},                            // U+009B, CSI as a C1 control
        {"\xc2\xa0\xc2\xbf", "\xc2\xa0\xc2\xbf"}, // no-break space and ¿ are text
        {"\xe2\x82\xac 😀", "\xe2\x82\xac 😀"},
        {"\xff\xc3(\x80", "\xff\xc3(\x80"}, // not UTF-8: passes, a terminal shows it as broken
        {"", ""},
    };
    for (const auto& [text, shown] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(shown_on_screen(text), shown);
    }
}

} // namespace
