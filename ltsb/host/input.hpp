#pragma once
// The host library's keyboard input: one buffer shared by the key readers and the line reader,
// so that bytes read ahead while decoding a key are never lost to a following line, and back.

#include "ltsb/host/keys.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ltsb::host {

class LineEditor;

// Input has ended (the pipe closed, or Ctrl+D on an empty terminal line). An ordinary error.
struct EndOfInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One byte of a key as the key readers return it.
struct KeyByte {
    char byte = 0;
    // The whole key that this byte begins, to be spoken: the joined form, or a whole UTF-8
    // character when its bytes have arrived together. Empty for the code byte of an extended
    // key, which belongs to a key already begun.
    std::string begins;
};

class Input {
public:
    // `fd` is read, never closed. `echo` writes to the screen as it is: the line being typed on
    // a terminal with its editing, or a line read from elsewhere (made safe to show first).
    Input(int fd, std::function<void(std::string_view)> echo);

    // Blocks (terminal in raw mode meanwhile) until a key is there; returns its next byte. An
    // extended key gives 0x00, then its code on the next call. Throws EndOfInput,
    // KeyboardInterrupt on Ctrl+C, std::system_error when reading fails.
    KeyByte read_key();

    // Blocks until one line is there; returns it without its line end. The code byte of an
    // extended key not yet returned stays for the next read_key. Ctrl+C: KeyboardInterrupt.
    //
    // On a terminal the line is edited here, in raw mode, with no length limit: printable
    // characters enter it, Backspace and Delete remove whole characters, Left, Right, Home and
    // End move in it, other keys and control characters are left out, Enter ends it, and
    // Ctrl+D on an empty line throws EndOfInput. The screen shows what the line holds.
    //
    // Elsewhere bytes pass as they are, and a line ends with LF, CR LF or a lone CR. Input
    // ending after some text gives that text; ending with nothing throws EndOfInput.
    std::string read_line();

private:
    enum class Fill { Got, Timeout, End };
    enum class Edit { NeedMore, Enter, EndOfInput };

    std::string next_key();
    // Decodes the first key held (not empty) and takes the bytes it used; the noise of an
    // over-long sequence is taken in steps of its own.
    keys::Decoded decode_step(bool at_end, keys::Origin origin);
    std::string utf8_tail(char lead) const;

    std::string edit_line();
    // Applies what is held to the line, adding what the screen needs to `screen`.
    Edit edit_held(LineEditor& editor, bool at_end, std::string& screen);
    std::string read_stream_line();
    // The first line held, taking its line end; at the end of input the text held is a line.
    std::optional<std::string> take_line(bool at_end);

    // Waits up to `timeout_ms` (-1: no limit) for bytes and appends what is there.
    Fill fill(int timeout_ms);
    std::string_view held() const { return std::string_view(buffer_).substr(head_); }
    void take(std::size_t count);

    // Asked at each read: the descriptor may be redirected between reads.
    bool terminal() const;

    int fd_;
    std::function<void(std::string_view)> echo_;
    std::string buffer_; // bytes read; those from head_ on are not taken yet
    std::size_t head_ = 0;
    std::size_t scanned_ = 0;       // bytes held known to hold no line end
    std::unique_ptr<char[]> chunk_; // room for one read
    std::string pending_;           // the code byte of an extended key whose prefix was returned
    bool skip_lf_ = false;          // the last line ended with a CR at the end of what had come
    bool in_noise_ = false;         // inside a sequence too long to be a key
};

} // namespace ltsb::host
