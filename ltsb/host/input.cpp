/*
 * Reads keys and lines from one descriptor through one buffer: fill appends each read, held() is
 * the part from head_ not yet taken, and take() advances head_. read_key decodes a key and returns
 * its bytes one per call; read_line edits a line in raw mode on a terminal or splits lines from a
 * stream. Both wait with fill, only briefly when a partial sequence is held, and pass at_end to
 * the decoder when no more bytes came.
 */
#include "ltsb/host/input.hpp"

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/key_table.hpp"
#include "ltsb/host/line_editor.hpp"
#include "ltsb/host/screen.hpp"
#include "ltsb/host/terminal.hpp"
#include "ltsb/host/utf8.hpp"
#include "ltsb/host/wait.hpp"

#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace ltsb::host {
namespace {

// How long a lone Escape waits for the rest of a sequence: terminals send a whole sequence at
// once, and a person does not type the next key this fast.
constexpr int escape_wait_ms = 50;
constexpr int no_limit = -1;
// One read takes what is there up to this; a pasted line may be megabytes.
constexpr std::size_t read_size = 64 * 1024;
// Bytes taken are dropped from the buffer's front once there are this many, and they are the
// larger part: each byte is moved a bounded number of times.
constexpr std::size_t compact_after = 64 * 1024;

constexpr const char* no_more_keys = "fim da entrada: não há mais teclas";
constexpr const char* no_more_lines = "fim da entrada: não há mais linhas";

using Kind = keys::Decoded::Kind;

// Returns what the screen must show for an extended key's code byte, matched against each editing
// key's unmodified PC code; any other key shows nothing.
std::string editing(LineEditor& editor, unsigned char code) {
    using keys::Modifier;
    using keys::Special;
    const auto is = [code](Special key) { return keys::pc_code(key, Modifier::None) == code; };
    if (is(Special::Left)) return editor.left();
    if (is(Special::Right)) return editor.right();
    if (is(Special::Home)) return editor.home();
    if (is(Special::End)) return editor.end();
    if (is(Special::Delete)) return editor.erase();
    return {}; // any other key has no place in a line
}

} // namespace

Input::Input(int fd, std::function<void(std::string_view)> echo)
    : fd_(fd), echo_(std::move(echo)) {}

bool Input::terminal() const {
    return ::isatty(fd_) == 1;
}

// scanned_ counts from head_, so it shrinks along with it. Example: with 100 KiB buffered and
// head_ at 70 KiB, both limits are met and the 70 KiB are erased; with head_ at 40 KiB nothing
// moves.
void Input::take(std::size_t count) {
    head_ += count;
    scanned_ = scanned_ > count ? scanned_ - count : 0;
    if (head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    } else if (head_ >= compact_after && head_ * 2 >= buffer_.size()) {
        buffer_.erase(0, head_);
        head_ = 0;
    }
}

KeyByte Input::read_key() {
    // The bytes of a key already begun are served one per call before anything new; read_line
    // leaves pending_ alone, so a code byte survives it.
    if (!pending_.empty()) {
        const char code = pending_.front();
        pending_.erase(0, 1);
        return {code, {}};
    }
    const std::string key = next_key();
    pending_ = key.substr(1);
    std::string begins = key;
    // Continuation bytes already held are added but not taken, so begins is the whole character
    // while later reads still get those bytes.
    if (key.size() == 1) begins += utf8_tail(key.front());
    return {key.front(), std::move(begins)};
}

keys::Decoded Input::decode_step(bool at_end, keys::Origin origin) {
    const std::string_view bytes = held();
    keys::Decoded decoded =
        in_noise_ ? keys::decode_noise(bytes) : keys::decode(bytes, at_end, origin);
    // NeedMore takes nothing, so the same bytes are decoded again after the next fill.
    if (decoded.kind == Kind::NeedMore) return decoded;
    take(decoded.used);
    in_noise_ = decoded.kind == Kind::SwallowMore;
    return decoded;
}

std::string Input::next_key() {
    std::optional<RawMode> raw; // entered only when the buffer cannot give a key by itself
    bool at_end = false;
    for (;;) {
        if (!held().empty()) {
            const auto origin = terminal() ? keys::Origin::Terminal : keys::Origin::Stream;
            const keys::Decoded decoded = decode_step(at_end, origin);
            if (decoded.kind == Kind::Key) return decoded.key;
            if (decoded.kind != Kind::NeedMore) {
                // Bytes were dropped without a key, so the rest is decoded as if more may still
                // come.
                at_end = false;
                continue;
            }
        }
        if (!raw) {
            // Ctrl+C must reach the wait as a flag before the terminal turns raw: its default
            // action would end the program with the terminal left that way.
            interrupt::install();
            raw.emplace(fd_);
        }
        // Example: with a lone Escape held, the wait lasts 50 ms, and the timeout sets at_end for
        // its next decode.
        const Fill got = fill(held().empty() ? no_limit : escape_wait_ms);
        // End with bytes still held only sets at_end, so those bytes are decoded before the end is
        // reported.
        if (got == Fill::End && held().empty()) throw EndOfInput(no_more_keys);
        at_end = got != Fill::Got;
    }
}

std::string Input::utf8_tail(char lead) const {
    const std::string_view rest = held();
    const std::size_t length = utf8::length_from_lead(lead);
    // Example: the lead of a 3-byte character needs 2 held bytes after it, all of them
    // continuations, or the tail is empty.
    if (length < 2 || rest.size() < length - 1) return {};
    const std::string_view tail = rest.substr(0, length - 1);
    for (const char c : tail)
        if (!utf8::is_continuation(c)) return {};
    return std::string(tail);
}

std::string Input::read_line() {
    return terminal() ? edit_line() : read_stream_line();
}

std::string Input::edit_line() {
    interrupt::install();
    const RawMode raw(fd_);
    LineEditor editor;
    bool at_end = false;
    for (;;) {
        std::string screen;
        const Edit edit = edit_held(editor, at_end, screen);
        if (edit == Edit::Enter) screen += editor.finish();
        if (!screen.empty()) echo_(screen);
        if (edit == Edit::Enter) return editor.text();
        if (edit == Edit::EndOfInput) throw EndOfInput(no_more_lines);
        const Fill got = fill(held().empty() ? no_limit : escape_wait_ms);
        // When input ends after typed text, that text is returned as a finished line; with nothing
        // typed, the result is EndOfInput.
        if (got == Fill::End && held().empty()) {
            if (editor.text().empty()) throw EndOfInput(no_more_lines);
            echo_(editor.finish());
            return editor.text();
        }
        at_end = got != Fill::Got;
    }
}

Input::Edit Input::edit_held(LineEditor& editor, bool at_end, std::string& screen) {
    for (std::string_view bytes; !(bytes = held()).empty();) {
        const char first = bytes.front();
        // Escape and noise go through decode_step; only a two-byte key, which is an extended key's
        // 0x00 and code, edits the line, and anything else decoded is dropped.
        if (in_noise_ || first == '\x1b') {
            const keys::Decoded decoded = decode_step(at_end, keys::Origin::Terminal);
            if (decoded.kind == Kind::NeedMore) return Edit::NeedMore;
            if (decoded.kind == Kind::Key && decoded.key.size() == 2)
                screen += editing(editor, static_cast<unsigned char>(decoded.key[1]));
            continue;
        }
        if (first == '\r' || first == '\n') {
            // CR LF counts as one Enter only when its LF is already held.
            take(first == '\r' && bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1);
            return Edit::Enter;
        }
        if (first == '\x7f' || first == '\b') {
            take(1);
            screen += editor.backspace();
            continue;
        }
        // Ctrl+D ends input only on an empty line.
        if (first == '\x04' && editor.text().empty()) {
            take(1);
            return Edit::EndOfInput;
        }
        const std::size_t length = utf8::first_char(bytes);
        // An incomplete character waits for more bytes; at the end of input, as for bytes that are
        // not UTF-8, one byte is dropped per step.
        if (length == utf8::incomplete && !at_end) return Edit::NeedMore;
        if (length == 0 || length == utf8::incomplete) {
            take(1); // not UTF-8: it has no place in a text
            continue;
        }
        const std::string_view character = bytes.substr(0, length);
        if (!utf8::is_control(character)) screen += editor.insert(character);
        take(length);
    }
    return Edit::NeedMore;
}

std::string Input::read_stream_line() {
    bool at_end = false;
    for (;;) {
        if (std::optional<std::string> line = take_line(at_end)) {
            echo_(shown_on_screen(*line) + "\n");
            return std::move(*line);
        }
        if (fill(no_limit) == Fill::End) {
            if (held().empty()) throw EndOfInput(no_more_lines);
            at_end = true;
        }
    }
}

std::optional<std::string> Input::take_line(bool at_end) {
    const std::string_view bytes = held();
    // The search starts at scanned_, so the bytes of a long line arriving over many reads are each
    // searched only once.
    const std::size_t end = bytes.find_first_of("\r\n", scanned_);
    if (end == std::string_view::npos) {
        scanned_ = bytes.size();
        if (!at_end) return std::nullopt;
        std::string line(bytes);
        take(bytes.size());
        return line;
    }
    std::string line(bytes.substr(0, end));
    std::size_t used = end + 1;
    // A CR that is the last byte held may be half of a CR LF; skip_lf_ makes fill drop an LF that
    // leads the next read.
    if (bytes[end] == '\r') {
        if (used < bytes.size())
            used += bytes[used] == '\n' ? 1 : 0;
        else
            skip_lf_ = true; // its LF may still be on the way
    }
    take(used);
    return line;
}

Input::Fill Input::fill(int timeout_ms) {
    for (;;) {
        if (!wait_readable(fd_, timeout_ms)) return Fill::Timeout;
        // The room for reads is allocated on the first fill and reused after that.
        if (!chunk_) chunk_ = std::make_unique<char[]>(read_size);
        const ssize_t n = ::read(fd_, chunk_.get(), read_size);
        if (n == 0) return Fill::End;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue; // the wait sees any Ctrl+C
            throw std::system_error(errno, std::generic_category(), "leitura da entrada");
        }
        std::string_view got(chunk_.get(), static_cast<std::size_t>(n));
        if (std::exchange(skip_lf_, false) && got.front() == '\n') got.remove_prefix(1);
        if (got.empty()) continue; // that LF was all there was
        buffer_ += got;
        return Fill::Got;
    }
}

} // namespace ltsb::host
