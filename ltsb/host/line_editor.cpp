/*
 * Keeps the typed line as UTF-8 bytes with a byte cursor, and turns each edit into terminal
 * output. That output is the characters to write, a backspace or ESC [ n D to move left, and
 * blanks to clear the cells a deletion frees. Screen positions are counted in characters, one cell
 * each, while before() and after() step the byte cursor over whole characters.
 */
#include "ltsb/host/line_editor.hpp"

#include "ltsb/host/utf8.hpp"

#include <algorithm>
#include <utility>

namespace ltsb::host {
namespace {

// Cells a text takes: one per character (the line holds no controls; wide and combining
// characters are rare in what is typed here).
std::size_t cells(std::string_view text) {
    // Counts only the bytes that start a character, so "é" (two bytes) is one cell.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !utf8::is_continuation(c); }));
}

std::string back(std::size_t count) {
    if (count == 0) return {};
    // One step uses the single backspace byte; more use CSI n D, so 5 gives ESC [5D.
    if (count == 1) return "\b";
    return "\x1b[" + std::to_string(count) + "D";
}

} // namespace

std::size_t LineEditor::before(std::size_t at) const {
    // Needs at above 0: it steps back at least one byte, then over continuation bytes to the lead
    // byte.
    do
        --at;
    while (at > 0 && utf8::is_continuation(line_[at]));
    return at;
}

std::size_t LineEditor::after(std::size_t at) const {
    do
        ++at;
    while (at < line_.size() && utf8::is_continuation(line_[at]));
    return at;
}

std::string LineEditor::redraw_tail(std::size_t blanks) const {
    const std::string_view tail = std::string_view(line_).substr(cursor_);
    // Writes the tail, overwrites the cells left by deleted characters, then moves back over both:
    // tail "bc" with one blank moves back 3.
    return std::string(tail) + std::string(blanks, ' ') + back(cells(tail) + blanks);
}

std::string LineEditor::insert(std::string_view character) {
    line_.insert(cursor_, character);
    cursor_ += character.size();
    // Writing the character moves the terminal cursor past it; the tail after it is then redrawn
    // and the cursor brought back.
    return std::string(character) + redraw_tail(0);
}

std::string LineEditor::backspace() {
    if (cursor_ == 0) return {};
    const std::size_t from = before(cursor_);
    line_.erase(from, cursor_ - from);
    cursor_ = from;
    // Moves back over the erased character, then redraws the shorter tail, with one blank covering
    // its old last cell.
    return back(1) + redraw_tail(1);
}

std::string LineEditor::erase() {
    if (cursor_ == line_.size()) return {};
    line_.erase(cursor_, after(cursor_) - cursor_);
    return redraw_tail(1);
}

std::string LineEditor::left() {
    if (cursor_ == 0) return {};
    cursor_ = before(cursor_);
    return back(1);
}

// Moving right writes the character passed over: that also follows the line across a wrap.
std::string LineEditor::right() {
    if (cursor_ == line_.size()) return {};
    const std::size_t from = std::exchange(cursor_, after(cursor_));
    return line_.substr(from, cursor_ - from);
}

std::string LineEditor::home() {
    // Counts cells rather than bytes before the cursor, since the terminal moves by cells.
    const std::size_t count = cells(std::string_view(line_).substr(0, cursor_));
    cursor_ = 0;
    return back(count);
}

std::string LineEditor::end() {
    const std::size_t from = std::exchange(cursor_, line_.size());
    // Writing the rest of the line carries the terminal cursor to its end.
    return line_.substr(from);
}

std::string LineEditor::finish() {
    return end() + "\n";
}

} // namespace ltsb::host
