// The line editor's screen output, played on a one-row screen: after every edit the row shows
// what the line holds and the cursor stands where the editor's cursor is.

#include "ltsb/host/line_editor.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using ltsb::host::LineEditor;

// A row of cells (one UTF-8 character each) and a cursor, as a terminal draws them, for the
// bytes the editor writes: characters, BS, `ESC [ n D` and a final LF.
struct Row {
    std::vector<std::string> cells;
    std::size_t cursor = 0;
    bool ended = false;

    void play(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\b') {
                cursor -= cursor > 0 ? 1 : 0;
                ++i;
            } else if (bytes.compare(i, 2, "\x1b[") == 0) {
                const std::size_t end = bytes.find('D', i);
                ASSERT_NE(end, std::string::npos);
                const std::size_t n = std::stoul(bytes.substr(i + 2, end - i - 2));
                ASSERT_LE(n, cursor);
                cursor -= n;
                i = end + 1;
            } else if (bytes[i] == '\n') {
                ended = true;
                ++i;
            } else {
                std::size_t length = 1;
                while (i + length < bytes.size() && (bytes[i + length] & 0xc0) == 0x80)
                    ++length;
                if (cursor == cells.size()) cells.emplace_back();
                cells[cursor++] = bytes.substr(i, length);
                i += length;
            }
        }
    }
    // The text shown, without the blanks left where characters were removed.
    std::string text() const {
        std::string out;
        for (const auto& cell : cells)
            out += cell;
        return out.substr(0, out.find_last_not_of(' ') + 1);
    }
};

std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        count += (c & 0xc0) != 0x80 ? 1 : 0;
    return count;
}

TEST(LineEditor, TheScreenShowsWhatTheLineHolds) {
    using Edit = std::function<std::string(LineEditor&)>;
    const auto type = [](std::string c) {
        return Edit([c](LineEditor& e) { return e.insert(c); });
    };
    const Edit bs = &LineEditor::backspace;
    const Edit del = &LineEditor::erase;
    const Edit left = &LineEditor::left;
    const Edit right = &LineEditor::right;
    const Edit home = &LineEditor::home;
    const Edit end = &LineEditor::end;
    struct Case {
        const char* what;
        std::vector<Edit> edits;
        std::string line;
        std::size_t cursor; // characters before it
    };
    const std::vector<Case> cases = {
        {"typing", {type("o"), type("l"), type("á")}, "olá", 3},
        {"Backspace over ç", {type("a"), type("ç"), bs}, "a", 1},
        {"Backspace over four bytes", {type("😀"), type("x"), left, bs}, "x", 0},
        {"Backspace at the start", {bs, type("a"), home, bs}, "a", 0},
        {"insert in the middle", {type("a"), type("c"), left, type("b")}, "abc", 2},
        {"Backspace in the middle", {type("a"), type("ç"), type("c"), left, bs}, "ac", 1},
        {"Delete in the middle", {type("a"), type("ç"), type("c"), left, left, del}, "ac", 1},
        {"Delete at the end", {type("a"), del}, "a", 1},
        {"Left at the start", {type("a"), left, left, type("b")}, "ba", 1},
        {"Right over ç", {type("ç"), type("ã"), home, right, type("x")}, "çxã", 2},
        {"Right at the end", {type("a"), right}, "a", 1},
        {"Home and End", {type("b"), type("c"), home, type("a"), end, type("d")}, "abcd", 4},
        {"Home on an empty line", {home, end, type("a")}, "a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineEditor editor;
        Row row;
        for (const Edit& edit : c.edits) {
            row.play(edit(editor));
            ASSERT_EQ(row.text(), editor.text());
        }
        EXPECT_EQ(editor.text(), c.line);
        EXPECT_EQ(row.cursor, c.cursor);
        row.play(editor.finish());
        EXPECT_TRUE(row.ended);
        EXPECT_EQ(row.cursor, characters(c.line));
        EXPECT_EQ(row.text(), c.line);
    }
}

} // namespace
