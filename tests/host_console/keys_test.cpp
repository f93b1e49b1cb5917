// Terminal bytes -> keys in the PC joined form.

#include "ltsb/host/keys.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

using ltsb::host::keys::decode;
using ltsb::host::keys::decode_noise;
using ltsb::host::keys::Origin;
using Kind = ltsb::host::keys::Decoded::Kind;
using namespace std::string_literals;

// One expectation for decode: given the bytes held so far, what it returns and how many bytes it
// takes from the front.
struct Case {
    const char* what;
    std::string bytes;
    // False means more bytes may still arrive, so a prefix, a lone Escape or a sequence cut short
    // gives NeedMore; true turns each of them into a key or a swallow.
    bool at_end;
    // Swallow drops the bytes used as a sequence with no key. SwallowMore uses all 42 bytes held
    // in its cases, and the noise loop below then leaves the following bytes to decode_noise. The
    // long cases place the limit: ESC [ with 26 zeros and then 1;5A, 32 bytes, is still
    // Control+Up, while with 30 zeros it is swallowed whole.
    Kind kind;
    std::string key; // empty unless kind is Key
    // used is 1 for a plain byte, 2 for a 0x00 pair, the whole sequence for an escape form (7 for
    // ESC [15;5~), and 0 with NeedMore, where nothing is taken yet.
    std::size_t used;
    // From a terminal, NUL alone is the key ext(0x03) without waiting for a code. ESC followed by
    // a letter or digit is one two-byte Alt key whatever the letter's case. ESC O is Alt+O only at
    // the end and otherwise waits for an SS3 letter, and ESC before another Escape, punctuation or
    // CR is a plain Escape.
    Origin origin = Origin::Stream;
};

// The PC joined form of an extended key, a 0x00 byte and then the code; ext(0x48), for instance,
// is what CSI Up gives.
std::string ext(int code) {
    return std::string{'\0', static_cast<char>(code)};
}

// Plain bytes are one-byte keys, with LF read as CR and DEL as Backspace, and UTF-8 passed one
// byte at a time; 0x00 is joined with whatever byte follows, raw. CSI and SS3 forms become joined
// PC keys, the number after ';' picking the modifier (5 Control, 3 Alt, 2 Shift, 1 none). A chord
// with no PC code, an unknown number, a private marker or an intermediate byte is swallowed, and a
// sequence broken by a control or Escape byte is swallowed up to that byte.
const std::vector<Case> cases = {
    // Plain bytes.
    {"letter", "a", false, Kind::Key, "a", 1},
    {"letter, more after it", "ab", false, Kind::Key, "a", 1},
    {"CR is Enter", "\r", false, Kind::Key, "\r", 1},
    {"LF is Enter", "\n", false, Kind::Key, "\r", 1},
    {"CR LF is two Enters", "\r\n", false, Kind::Key, "\r", 1},
    {"DEL is Backspace", "\x7f", false, Kind::Key, "\b", 1},
    {"BS stays Backspace", "\b", false, Kind::Key, "\b", 1},
    {"Tab", "\t", false, Kind::Key, "\t", 1},
    {"UTF-8 lead byte alone", "\xc3\xa7", false, Kind::Key, "\xc3", 1},
    {"UTF-8 continuation byte alone", "\xa7", false, Kind::Key, "\xa7", 1},
    {"3-byte UTF-8 lead", "\xe2\x82\xac", false, Kind::Key, "\xe2", 1},
    // The 0x00 prefix passes through with the byte after it, whatever that byte is.
    {"prefix and Down", "\0P"s, false, Kind::Key, ext(0x50), 2},
    {"prefix and CR kept raw", "\0\r"s, false, Kind::Key, "\0\r"s, 2},
    {"prefix and ESC kept raw", "\0\x1b"s, false, Kind::Key, "\0\x1b"s, 2},
    {"prefix and prefix", "\0\0"s, false, Kind::Key, "\0\0"s, 2},
    {"prefix waits for its code", "\0"s, false, Kind::NeedMore, "", 0},
    {"prefix alone at the end", "\0"s, true, Kind::Key, "\0"s, 1},
    // Escape.
    {"lone Escape waits", "\x1b", false, Kind::NeedMore, "", 0},
    {"lone Escape at the end", "\x1b", true, Kind::Key, "\x1b", 1},
    {"Escape then a letter", "\x1bx", false, Kind::Key, "\x1b", 1},
    {"Escape then Escape", "\x1b\x1b", false, Kind::Key, "\x1b", 1},
    {"Escape then CR", "\x1b\r", true, Kind::Key, "\x1b", 1},
    // CSI letter forms, plain and with modifiers.
    {"CSI Up", "\x1b[A", false, Kind::Key, ext(0x48), 3},
    {"CSI Down", "\x1b[B", false, Kind::Key, ext(0x50), 3},
    {"CSI Right", "\x1b[C", false, Kind::Key, ext(0x4D), 3},
    {"CSI Left", "\x1b[D", false, Kind::Key, ext(0x4B), 3},
    {"CSI Home", "\x1b[H", false, Kind::Key, ext(0x47), 3},
    {"CSI End", "\x1b[F", false, Kind::Key, ext(0x4F), 3},
    {"CSI Up, key after it", "\x1b[Aq", false, Kind::Key, ext(0x48), 3},
    {"CSI F1 (xterm)", "\x1b[1;5P", false, Kind::Key, ext(0x5E), 6},
    {"CSI Control+Up", "\x1b[1;5A", false, Kind::Key, ext(0x8D), 6},
    {"CSI Alt+Left", "\x1b[1;3D", false, Kind::Key, ext(0x9B), 6},
    {"CSI Shift+F2", "\x1b[1;2Q", false, Kind::Key, ext(0x55), 6},
    {"CSI explicit no modifier", "\x1b[1;1A", false, Kind::Key, ext(0x48), 6},
    {"Shift+Tab", "\x1b[Z", false, Kind::Key, ext(0x0F), 3},
    // SS3 forms.
    {"SS3 Up", "\x1bOA", false, Kind::Key, ext(0x48), 3},
    {"SS3 Down", "\x1bOB", false, Kind::Key, ext(0x50), 3},
    {"SS3 Home", "\x1bOH", false, Kind::Key, ext(0x47), 3},
    {"SS3 End", "\x1bOF", false, Kind::Key, ext(0x4F), 3},
    {"SS3 F1", "\x1bOP", false, Kind::Key, ext(0x3B), 3},
    {"SS3 F4", "\x1bOS", false, Kind::Key, ext(0x3E), 3},
    {"SS3 Control+F1, short form", "\x1bO5P", false, Kind::Key, ext(0x5E), 4},
    {"SS3 Alt+F1, xterm form", "\x1bO1;3P", false, Kind::Key, ext(0x68), 6},
    // The ~ forms.
    {"Home ~1", "\x1b[1~", false, Kind::Key, ext(0x47), 4},
    {"Insert", "\x1b[2~", false, Kind::Key, ext(0x52), 4},
    {"Delete", "\x1b[3~", false, Kind::Key, ext(0x53), 4},
    {"End ~4", "\x1b[4~", false, Kind::Key, ext(0x4F), 4},
    {"PgUp", "\x1b[5~", false, Kind::Key, ext(0x49), 4},
    {"PgDn", "\x1b[6~", false, Kind::Key, ext(0x51), 4},
    {"Home ~7 (rxvt)", "\x1b[7~", false, Kind::Key, ext(0x47), 4},
    {"End ~8 (rxvt)", "\x1b[8~", false, Kind::Key, ext(0x4F), 4},
    {"F1 ~11", "\x1b[11~", false, Kind::Key, ext(0x3B), 5},
    {"F5", "\x1b[15~", false, Kind::Key, ext(0x3F), 5},
    {"F6", "\x1b[17~", false, Kind::Key, ext(0x40), 5},
    {"F10", "\x1b[21~", false, Kind::Key, ext(0x44), 5},
    {"F11", "\x1b[23~", false, Kind::Key, ext(0x85), 5},
    {"F12", "\x1b[24~", false, Kind::Key, ext(0x86), 5},
    {"Control+F5", "\x1b[15;5~", false, Kind::Key, ext(0x62), 7},
    {"Control+F10", "\x1b[21;5~", false, Kind::Key, ext(0x67), 7},
    {"Control+F11", "\x1b[23;5~", false, Kind::Key, ext(0x89), 7},
    {"Control+F12", "\x1b[24;5~", false, Kind::Key, ext(0x8A), 7},
    {"Alt+F12", "\x1b[24;3~", false, Kind::Key, ext(0x8C), 7},
    {"Control+Delete", "\x1b[3;5~", false, Kind::Key, ext(0x93), 6},
    {"Control+F1 (rxvt ^)", "\x1b[11^", false, Kind::Key, ext(0x5E), 5},
    {"Shift+F1 (rxvt $)", "\x1b[11$", false, Kind::Key, ext(0x54), 5},
    // Linux console F1-F5.
    {"linux F1", "\x1b[[A", false, Kind::Key, ext(0x3B), 4},
    {"linux F5", "\x1b[[E", false, Kind::Key, ext(0x3F), 4},
    {"linux, unknown letter", "\x1b[[Z", false, Kind::Swallow, "", 4},
    {"linux, cut short", "\x1b[[", false, Kind::NeedMore, "", 0},
    {"linux, cut short at the end", "\x1b[[", true, Kind::Swallow, "", 3},
    // Partial sequences.
    {"ESC [ waits", "\x1b[", false, Kind::NeedMore, "", 0},
    {"ESC O waits", "\x1bO", false, Kind::NeedMore, "", 0},
    {"parameters wait", "\x1b[15;5", false, Kind::NeedMore, "", 0},
    {"ESC [ at the end is swallowed", "\x1b[", true, Kind::Swallow, "", 2},
    {"parameters at the end are swallowed", "\x1b[15;", true, Kind::Swallow, "", 5},
    // Unknown and broken sequences are swallowed whole.
    {"unknown ~ number", "\x1b[99~", false, Kind::Swallow, "", 5},
    {"Shift+Up has no PC code", "\x1b[1;2A", false, Kind::Swallow, "", 6},
    {"Control+Shift+Up", "\x1b[1;6A", false, Kind::Swallow, "", 6},
    {"bracketed paste start", "\x1b[200~abc", false, Kind::Swallow, "", 6},
    {"private marker", "\x1b[?1;2c", false, Kind::Swallow, "", 7},
    {"SGR mouse report", "\x1b[<0;12;7M", false, Kind::Swallow, "", 10},
    {"keypad in application mode", "\x1bOp", false, Kind::Swallow, "", 3},
    {"intermediate byte", "\x1b[1 q", false, Kind::Swallow, "", 5},
    {"control byte breaks it", "\x1b[1\rx", false, Kind::Swallow, "", 3},
    {"Escape breaks it", "\x1b[1\x1b[A", false, Kind::Swallow, "", 3},
    // A sequence too long to be a key is noise up to and including its final byte.
    {"too long without its end", "\x1b[" + std::string(40, '1'), false, Kind::SwallowMore, "", 42},
    {"too long, at the end", "\x1b[" + std::string(40, '1'), true, Kind::SwallowMore, "", 42},
    {"too long with its end", "\x1b[" + std::string(30, '0') + "1;5Ax", false, Kind::Swallow, "",
     36},
    {"longest that is still a key", "\x1b[" + std::string(26, '0') + "1;5A", false, Kind::Key,
     ext(0x8D), 32},
    // From a terminal: the NUL keystroke and Alt chords are extended keys.
    {"NUL keystroke", "\0"s, false, Kind::Key, ext(0x03), 1, Origin::Terminal},
    {"NUL keystroke, a key after it", "\0P"s, false, Kind::Key, ext(0x03), 1, Origin::Terminal},
    {"Alt+Q", "\x1bq", false, Kind::Key, ext(0x10), 2, Origin::Terminal},
    {"Alt+P", "\x1bp", false, Kind::Key, ext(0x19), 2, Origin::Terminal},
    {"Alt+Shift+P", "\x1bP", false, Kind::Key, ext(0x19), 2, Origin::Terminal},
    {"Alt+A",
     "\x1b"
     "a",
     false, Kind::Key, ext(0x1E), 2, Origin::Terminal},
    {"Alt+L", "\x1bl", false, Kind::Key, ext(0x26), 2, Origin::Terminal},
    {"Alt+Z", "\x1bz", false, Kind::Key, ext(0x2C), 2, Origin::Terminal},
    {"Alt+M", "\x1bm", false, Kind::Key, ext(0x32), 2, Origin::Terminal},
    {"Alt+1",
     "\x1b"
     "1",
     false, Kind::Key, ext(0x78), 2, Origin::Terminal},
    {"Alt+0",
     "\x1b"
     "0",
     false, Kind::Key, ext(0x81), 2, Origin::Terminal},
    {"Alt+O, a letter after it", "\x1boA", false, Kind::Key, ext(0x18), 2, Origin::Terminal},
    {"Alt+Shift+O alone", "\x1bO", true, Kind::Key, ext(0x18), 2, Origin::Terminal},
    {"ESC O waits on a terminal too", "\x1bO", false, Kind::NeedMore, "", 0, Origin::Terminal},
    {"SS3 Up on a terminal", "\x1bOA", false, Kind::Key, ext(0x48), 3, Origin::Terminal},
    {"CSI Up on a terminal", "\x1b[A", false, Kind::Key, ext(0x48), 3, Origin::Terminal},
    {"lone Escape on a terminal", "\x1b", true, Kind::Key, "\x1b", 1, Origin::Terminal},
    {"Escape Escape on a terminal", "\x1b\x1b", false, Kind::Key, "\x1b", 1, Origin::Terminal},
    {"Alt with punctuation is Escape", "\x1b,", false, Kind::Key, "\x1b", 1, Origin::Terminal},
    {"Alt+Enter is Escape", "\x1b\r", false, Kind::Key, "\x1b", 1, Origin::Terminal},
};

// Checks each case in a single call; key is compared too, so a result that is not a key must leave
// it empty.
TEST(KeyDecoder, TurnsTerminalBytesIntoPcKeys) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto got = decode(c.bytes, c.at_end, c.origin);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.used, c.used);
        EXPECT_EQ(got.key, c.key);
    }
}

// Whatever the bytes, decoding a run to its end uses them all, never more, never loops, and
// gives only one- or two-byte keys.
TEST(KeyDecoder, ConsumesEveryRunAtItsEnd) {
    // Each case's bytes are decoded to the end as one run with at_end true throughout: NeedMore
    // there could never resolve, and a use of 0 would never advance.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string_view rest = c.bytes;
        int steps = 0;
        // The cap of 100 steps turns a decoder that stops advancing into a failure instead of a
        // hang.
        while (!rest.empty() && steps++ < 100) {
            const auto got = decode(rest, true, c.origin);
            ASSERT_NE(got.kind, Kind::NeedMore);
            ASSERT_GE(got.used, 1u);
            ASSERT_LE(got.used, rest.size());
            if (got.kind == Kind::Key) {
                // Every key is a single byte or a 0x00 pair.
                ASSERT_TRUE(got.key.size() == 1 || got.key.size() == 2);
            }
            rest.remove_prefix(got.used);
        }
        EXPECT_TRUE(rest.empty());
    }
}

// The keys of `bytes` when they arrive `piece` bytes at a time, decoded as the input does:
// noise is dropped up to its final byte, and the end is seen only after the last piece.
std::vector<std::string> keys_in_pieces(const std::string& bytes, std::size_t piece) {
    std::vector<std::string> keys;
    // Bytes received but not yet used; a NeedMore result leaves them for the next piece.
    std::string held;
    // Set after SwallowMore, so the following bytes go to decode_noise until it returns anything
    // else.
    bool noise = false;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        held += bytes.substr(at, piece);
        // The end is seen only with the last piece: for 36 bytes in pieces of 7, the piece at 35
        // is the last, since 35 + 7 >= 36.
        const bool at_end = at + piece >= bytes.size();
        while (!held.empty()) {
            // No origin is passed to decode here.
            const auto got = noise ? decode_noise(held) : decode(held, at_end);
            if (got.kind == Kind::NeedMore) break;
            if (got.kind == Kind::Key) keys.push_back(got.key);
            noise = got.kind == Kind::SwallowMore;
            held.erase(0, got.used);
        }
    }
    return keys;
}

// The cases mix noise that outlasts several reads with keys around and after it; each string is
// fed in pieces of 1, 2, 3, 4 and 7 bytes and whole, and every split must give the same keys.
TEST(KeyDecoder, GivesTheSameKeysWhateverTheReadSizes) {
    // In the third case, the CR ends the noise and is a key in its own right. In the fourth, the
    // '$' does not end noise that is too long, so the x after it is swallowed and only y is a key.
    // The last case, 31 bytes, is short enough to stay Control+Up.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"\x1b[" + std::string(30, '0') + "1;5Ax", {"x"}},
        {"\x1b[" + std::string(100, ';') + "Ax", {"x"}},
        {"\x1b[" + std::string(40, '1') + "\ry", {"\r", "y"}}, // a control byte ends noise
        {"\x1b[" + std::string(40, '1') + "$xy", {"y"}},       // rxvt's '$' is no end when too long
        {"a\x1b[1;5Ab", {"a", ext(0x8D), "b"}},
        {"\x1b[" + std::string(25, '0') + "1;5A", {ext(0x8D)}},
    };
    for (const auto& [bytes, keys] : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4},
                                  std::size_t{7}, bytes.size()}) {
            SCOPED_TRACE(testing::PrintToString(bytes) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(keys_in_pieces(bytes, piece), keys);
        }
    }
}

} // namespace
