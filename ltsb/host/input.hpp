#pragma once
// The host library's keyboard input: one buffer shared by the key readers and the line reader,
// so that bytes read ahead while decoding a key are never lost to a following line, and back.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ltsb::host {

// Input has ended (the pipe closed, or Ctrl+D on a terminal line). An ordinary error.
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
    // `fd` is read, never closed. `echo` receives the text a line read shows on the screen
    // when `fd` is not a terminal (the terminal echoes by itself).
    Input(int fd, std::function<void(std::string_view)> echo);

    // Blocks (terminal in raw mode meanwhile) until a key is there; returns its next byte. An
    // extended key gives 0x00, then its code on the next call. Throws EndOfInput,
    // KeyboardInterrupt on Ctrl+C, std::system_error when reading fails.
    KeyByte read_key();

    // Blocks until one line is there; returns it without its line end (LF, CR LF or a lone
    // CR). Bytes pass as they are. Input ending after some text gives that text; ending with
    // nothing throws EndOfInput. Ctrl+C: KeyboardInterrupt. The code byte of an extended key
    // not yet returned stays for the next read_key.
    std::string read_line();

private:
    enum class Fill { Got, Timeout, End };

    std::string next_key();
    // The first line held, taking its line end; at the end of input the text held is a line.
    std::optional<std::string> take_line(bool at_end);
    std::string utf8_tail(char lead) const;
    void echo_held_on_terminal();
    // Waits up to `timeout_ms` (-1: no limit) for bytes and appends what is there.
    Fill fill(int timeout_ms);

    // Asked at each read: the descriptor may be redirected between reads.
    bool terminal() const;

    int fd_;
    std::function<void(std::string_view)> echo_;
    std::string buffer_;   // bytes read, not yet taken
    std::string pending_;  // the code byte of an extended key whose prefix was returned
    bool skip_lf_ = false; // the last line ended with a CR at the end of what had come
};

} // namespace ltsb::host
