#include "ltsb/host/keys.hpp"

#include "ltsb/host/key_table.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace ltsb::host::keys {
namespace {

constexpr char esc = '\x1b';
// A sequence longer than this without its final byte is noise (or a terminal we do not know).
constexpr std::size_t longest_sequence = 32;

// Final letters of `ESC [ ... x` and `ESC O ... x` (xterm, vt220, linux console, rxvt).
constexpr std::array<std::pair<char, Special>, 11> letter_keys{{
    {'A', Special::Up},
    {'B', Special::Down},
    {'C', Special::Right},
    {'D', Special::Left},
    {'H', Special::Home},
    {'F', Special::End},
    {'P', Special::F1},
    {'Q', Special::F2},
    {'R', Special::F3},
    {'S', Special::F4},
    {'Z', Special::BackTab},
}};

// Numbers of the `ESC [ n ~` forms (vt220 and xterm; rxvt's Home/End as 7 and 8).
constexpr std::array<std::pair<int, Special>, 20> tilde_keys{{
    {1, Special::Home},   {2, Special::Insert},   {3, Special::Delete}, {4, Special::End},
    {5, Special::PageUp}, {6, Special::PageDown}, {7, Special::Home},   {8, Special::End},
    {11, Special::F1},    {12, Special::F2},      {13, Special::F3},    {14, Special::F4},
    {15, Special::F5},    {17, Special::F6},      {18, Special::F7},    {19, Special::F8},
    {20, Special::F9},    {21, Special::F10},     {23, Special::F11},   {24, Special::F12},
}};

// The linux console's `ESC [ [ A` to `ESC [ [ E`.
constexpr std::array<std::pair<char, Special>, 5> linux_keys{{
    {'A', Special::F1},
    {'B', Special::F2},
    {'C', Special::F3},
    {'D', Special::F4},
    {'E', Special::F5},
}};

template <class Table, class K> std::optional<Special> look_up(const Table& table, K wanted) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const auto& row) { return row.first == wanted; });
    if (it == table.end()) return std::nullopt;
    return it->second;
}

bool is_parameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool is_intermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}
bool is_final(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}

// Numbers separated by ';' (an empty one counts as 1, as terminals mean it); nullopt for any
// other parameter byte (private markers such as '?' or '<', sub-parameters with ':').
std::optional<std::vector<int>> parse_numbers(std::string_view text) {
    std::vector<int> numbers;
    if (text.empty()) return numbers;
    int current = -1;
    for (const char c : text) {
        if (c == ';') {
            numbers.push_back(current < 0 ? 1 : current);
            current = -1;
        } else if (c >= '0' && c <= '9') {
            current = std::min(std::max(current, 0) * 10 + (c - '0'), 10000);
        } else {
            return std::nullopt;
        }
    }
    numbers.push_back(current < 0 ? 1 : current);
    return numbers;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Control). Only single modifiers have
// PC codes.
std::optional<Modifier> modifier_from(int parameter) {
    switch (parameter) {
    case 1:
        return Modifier::None;
    case 2:
        return Modifier::Shift;
    case 3:
        return Modifier::Alt;
    case 5:
        return Modifier::Control;
    default:
        return std::nullopt;
    }
}

// The modifier of a letter form: `ESC [ A`, `ESC [ 1 ; 5 A`, and for `ESC O` also `ESC O 5 A`.
std::optional<Modifier> letter_modifier(const std::vector<int>& numbers, bool ss3) {
    if (numbers.empty()) return Modifier::None;
    if (numbers.size() == 2 && numbers[0] == 1) return modifier_from(numbers[1]);
    if (ss3 && numbers.size() == 1) return modifier_from(numbers[0]);
    return std::nullopt;
}

// The modifier of a `~` form, where rxvt marks Control with '^' and Shift with '$'.
std::optional<Modifier> tilde_modifier(const std::vector<int>& numbers, char final_byte) {
    if (final_byte == '^' && numbers.size() == 1) return Modifier::Control;
    if (final_byte == '$' && numbers.size() == 1) return Modifier::Shift;
    if (final_byte != '~') return std::nullopt;
    if (numbers.size() == 1) return Modifier::None;
    if (numbers.size() == 2) return modifier_from(numbers[1]);
    return std::nullopt;
}

std::optional<std::string> joined(std::optional<Special> key, std::optional<Modifier> modifier) {
    if (!key || !modifier) return std::nullopt;
    const auto code = pc_code(*key, *modifier);
    if (!code) return std::nullopt;
    return std::string{prefix, static_cast<char>(*code)};
}

// The key of a complete sequence: `parameters` between the introducer and `final_byte`.
std::optional<std::string> sequence_key(bool ss3, std::string_view parameters, char final_byte) {
    const auto numbers = parse_numbers(parameters);
    if (!numbers) return std::nullopt;
    if (const auto letter = look_up(letter_keys, final_byte))
        return joined(letter, letter_modifier(*numbers, ss3));
    if (ss3 || numbers->empty()) return std::nullopt;
    return joined(look_up(tilde_keys, (*numbers)[0]), tilde_modifier(*numbers, final_byte));
}

Decoded key_of(std::string key, std::size_t used) {
    return {Decoded::Kind::Key, std::move(key), used};
}
Decoded swallow(std::size_t used) {
    return {Decoded::Kind::Swallow, {}, used};
}
Decoded need_more_or_swallow(std::size_t size, bool at_end) {
    if (size >= longest_sequence) return {Decoded::Kind::SwallowMore, {}, size};
    if (at_end) return swallow(size);
    return {};
}

// `ESC [ [ x`: the linux console's F1 to F5.
Decoded decode_linux(std::string_view bytes, bool at_end) {
    if (bytes.size() < 4) return need_more_or_swallow(bytes.size(), at_end);
    if (!is_final(static_cast<unsigned char>(bytes[3]))) return swallow(3);
    const auto key = joined(look_up(linux_keys, bytes[3]), Modifier::None);
    return key ? key_of(*key, 4) : swallow(4);
}

std::size_t skip(std::string_view bytes, std::size_t i, bool (*belongs)(unsigned char)) {
    while (i < bytes.size() && belongs(static_cast<unsigned char>(bytes[i])))
        ++i;
    return i;
}

// A whole sequence of `used` bytes whose parameters are `parameters`.
Decoded complete(bool ss3, std::string_view parameters, char final_byte, std::size_t used) {
    const auto key = sequence_key(ss3, parameters, final_byte);
    return key ? key_of(*key, used) : swallow(used);
}

// `ESC [ ...` or `ESC O ...`: parameter bytes, intermediate bytes, one final byte.
Decoded decode_sequence(std::string_view bytes, bool at_end) {
    const bool ss3 = bytes[1] == 'O';
    if (!ss3 && bytes.size() > 2 && bytes[2] == '[') return decode_linux(bytes, at_end);
    const std::size_t parameters_end = skip(bytes, 2, is_parameter);
    const std::string_view parameters = bytes.substr(2, parameters_end - 2);
    // rxvt ends its Shift forms with '$', which is otherwise an intermediate byte.
    if (!ss3 && parameters_end < bytes.size() && bytes[parameters_end] == '$' &&
        parameters_end < longest_sequence)
        return complete(false, parameters, '$', parameters_end + 1);
    const std::size_t i = skip(bytes, parameters_end, is_intermediate);
    if (i == bytes.size()) return need_more_or_swallow(bytes.size(), at_end);
    // A byte that cannot belong here ends a broken sequence; it is decoded afresh.
    if (!is_final(static_cast<unsigned char>(bytes[i]))) return swallow(i);
    if (i != parameters_end || i >= longest_sequence) return swallow(i + 1);
    return complete(ss3, parameters, bytes[i], i + 1);
}

// The PC codes of Alt with a letter or a digit, row by row of the keyboard.
std::optional<unsigned char> alt_code(char c) {
    constexpr std::array<std::pair<std::string_view, unsigned char>, 4> rows{{
        {"qwertyuiop", 0x10},
        {"asdfghjkl", 0x1e},
        {"zxcvbnm", 0x2c},
        {"1234567890", 0x78},
    }};
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    for (const auto& [keys, first] : rows)
        if (const std::size_t at = keys.find(lower); at != std::string_view::npos)
            return static_cast<unsigned char>(first + at);
    return std::nullopt;
}

Decoded alt_chord(unsigned char code) {
    return key_of(std::string{prefix, static_cast<char>(code)}, 2);
}

Decoded decode_escape(std::string_view bytes, bool at_end, Origin origin) {
    const bool terminal = origin == Origin::Terminal;
    if (bytes.size() == 1) return at_end ? key_of(std::string(1, esc), 1) : Decoded{};
    // Alt+Shift+O is `ESC O`: what tells it from a sequence is that nothing follows.
    if (terminal && bytes == "\x1bO" && at_end) return alt_chord(*alt_code('O'));
    if (bytes[1] == '[' || bytes[1] == 'O') return decode_sequence(bytes, at_end);
    if (const auto code = alt_code(bytes[1]); terminal && code) return alt_chord(*code);
    return key_of(std::string(1, esc), 1);
}

Decoded decode_prefixed(std::string_view bytes, bool at_end) {
    if (bytes.size() >= 2) return key_of(std::string(bytes.substr(0, 2)), 2);
    return at_end ? key_of(std::string(1, prefix), 1) : Decoded{};
}

} // namespace

Decoded decode(std::string_view bytes, bool at_end, Origin origin) {
    switch (bytes.front()) {
    case esc:
        return decode_escape(bytes, at_end, origin);
    case prefix:
        // The NUL keystroke is a whole key on the PC, with a code of its own.
        if (origin == Origin::Terminal) return key_of(std::string{prefix, '\x03'}, 1);
        return decode_prefixed(bytes, at_end);
    case '\r':
    case '\n':
        return key_of("\r", 1);
    case '\x7f':
        return key_of("\b", 1);
    default:
        return key_of(std::string(1, bytes.front()), 1);
    }
}

Decoded decode_noise(std::string_view bytes) {
    const auto belongs = [](unsigned char c) { return is_parameter(c) || is_intermediate(c); };
    const std::size_t i = skip(bytes, 0, belongs);
    if (i == bytes.size()) return {Decoded::Kind::SwallowMore, {}, i};
    return swallow(is_final(static_cast<unsigned char>(bytes[i])) ? i + 1 : i);
}

} // namespace ltsb::host::keys
