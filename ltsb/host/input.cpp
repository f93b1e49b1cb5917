#include "ltsb/host/input.hpp"

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/keys.hpp"
#include "ltsb/host/terminal.hpp"
#include "ltsb/host/wait.hpp"

#include <array>
#include <cerrno>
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

constexpr const char* no_more_keys = "fim da entrada: não há mais teclas";
constexpr const char* no_more_lines = "fim da entrada: não há mais linhas";

std::size_t utf8_continuations(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 1;
    if (lead >= 0xe0 && lead <= 0xef) return 2;
    if (lead >= 0xf0 && lead <= 0xf4) return 3;
    return 0;
}

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

} // namespace

Input::Input(int fd, std::function<void(std::string_view)> echo)
    : fd_(fd), echo_(std::move(echo)) {}

bool Input::terminal() const {
    return ::isatty(fd_) == 1;
}

KeyByte Input::read_key() {
    if (!pending_.empty()) {
        const char code = pending_.front();
        pending_.erase(0, 1);
        return {code, {}};
    }
    const std::string key = next_key();
    pending_ = key.substr(1);
    std::string begins = key;
    if (key.size() == 1) begins += utf8_tail(key.front());
    return {key.front(), std::move(begins)};
}

std::string Input::next_key() {
    std::optional<RawMode> raw; // entered only when the buffer cannot give a key by itself
    bool at_end = false;
    for (;;) {
        if (!buffer_.empty()) {
            const keys::Decoded decoded = keys::decode(buffer_, at_end);
            if (decoded.kind != keys::Decoded::Kind::NeedMore) {
                buffer_.erase(0, decoded.used);
                if (decoded.kind == keys::Decoded::Kind::Key) return decoded.key;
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
        const Fill got = fill(buffer_.empty() ? no_limit : escape_wait_ms);
        if (got == Fill::End && buffer_.empty()) throw EndOfInput(no_more_keys);
        at_end = got != Fill::Got;
    }
}

std::string Input::utf8_tail(char lead) const {
    const std::size_t count = utf8_continuations(static_cast<unsigned char>(lead));
    if (count == 0 || buffer_.size() < count) return {};
    const std::string tail = buffer_.substr(0, count);
    for (const char c : tail)
        if (!is_continuation(c)) return {};
    return tail;
}

std::string Input::read_line() {
    const bool on_terminal = terminal();
    if (on_terminal) echo_held_on_terminal();
    bool at_end = false;
    for (;;) {
        if (std::optional<std::string> line = take_line(at_end)) {
            if (!on_terminal) echo_(*line + "\n");
            return std::move(*line);
        }
        if (fill(no_limit) == Fill::End) {
            if (buffer_.empty()) throw EndOfInput(no_more_lines);
            at_end = true;
        }
    }
}

std::optional<std::string> Input::take_line(bool at_end) {
    const std::size_t end = buffer_.find_first_of("\r\n");
    if (end == std::string::npos) {
        if (!at_end) return std::nullopt;
        return std::exchange(buffer_, {});
    }
    std::string line = buffer_.substr(0, end);
    std::size_t used = end + 1;
    if (buffer_[end] == '\r') {
        if (used < buffer_.size())
            used += buffer_[used] == '\n' ? 1 : 0;
        else if (!terminal())
            skip_lf_ = true; // its LF may still be on the way (a terminal's Enter is one byte)
    }
    buffer_.erase(0, used);
    return line;
}

// Bytes read ahead in raw mode were never echoed; show those that start this line.
void Input::echo_held_on_terminal() {
    if (buffer_.empty()) return;
    const std::size_t end = buffer_.find_first_of("\r\n");
    echo_(end == std::string::npos ? buffer_ : buffer_.substr(0, end) + "\n");
}

Input::Fill Input::fill(int timeout_ms) {
    std::array<char, 256> chunk{};
    for (;;) {
        if (!wait_readable(fd_, timeout_ms)) return Fill::Timeout;
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n == 0) return Fill::End;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue; // the wait sees any Ctrl+C
            throw std::system_error(errno, std::generic_category(), "leitura da entrada");
        }
        std::string_view got(chunk.data(), static_cast<std::size_t>(n));
        if (std::exchange(skip_lf_, false) && got.front() == '\n') got.remove_prefix(1);
        buffer_ += got;
        return Fill::Got;
    }
}

} // namespace ltsb::host
