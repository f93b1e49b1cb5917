#pragma once
// The line being typed on a terminal in raw mode, with its cursor, and the bytes that show each
// change on the screen. Pure: no I/O.

#include <string>
#include <string_view>

namespace ltsb::host {

// Holds whole UTF-8 characters only; the cursor stands between two of them. Each edit returns
// what to write to the terminal so that the screen shows the line and the cursor where they
// are, assuming the cursor was where the editor left it.
class LineEditor {
public:
    std::string insert(std::string_view character);
    std::string backspace(); // the character before the cursor
    std::string erase();     // the character under the cursor (Delete)
    std::string left();
    std::string right();
    std::string home();
    std::string end();
    // The cursor to the end of the line, and down to the next line.
    std::string finish();

    const std::string& text() const { return line_; }

private:
    std::size_t before(std::size_t at) const; // where the character before `at` begins
    std::size_t after(std::size_t at) const;  // where the character at `at` ends
    // Rewrites the line from the cursor, blanks `blanks` cells beyond it, and comes back.
    std::string redraw_tail(std::size_t blanks) const;

    std::string line_;
    std::size_t cursor_ = 0; // a byte offset at a character boundary
};

} // namespace ltsb::host
