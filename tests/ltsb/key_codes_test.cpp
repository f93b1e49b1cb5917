// The values of the key-code and colour names, and where they live.
#include "fake_host.hpp"
#include "ltsb/ltsb.hpp"

#include <gtest/gtest.h>
#include <set>

namespace ltsb {
namespace {

// A two-byte extended key: a NUL followed by `code`. For example, extended(0x48) is NUL then "H",
// the same value the key reader joins for CIMA.
Value extended(int code) {
    return Bytes{std::string(1, '\0') + static_cast<char>(code)};
}

TEST(KeyCodesAndColours, HoldTheirValues) {
    // `on_host` says whether the name is also set on the host module: key names are, colour names
    // only on the ltsb module.
    struct Row {
        const char* name;
        Value value;
        bool on_host;
    };
    // Keys are the single bytes for Enter, Backspace, Escape and Tab, plus NUL-prefixed codes for
    // function, control, editing and arrow keys. Colours are the integers 0 to 15.
    const Row table[] = {
        {"ENTER", Bytes{"\r"}, true},
        {"F1", extended(0x3B), true},
        {"F2", extended(0x3C), true},
        {"F3", extended(0x3D), true},
        {"F4", extended(0x3E), true},
        {"F5", extended(0x3F), true},
        {"F6", extended(0x40), true},
        {"F7", extended(0x41), true},
        {"F8", extended(0x42), true},
        {"F9", extended(0x43), true},
        {"F10", extended(0x44), true},
        {"F11", extended(0x85), true},
        {"F12", extended(0x86), true},
        {"ALT_F1", extended(0x68), true},
        {"CONTROL_F1", extended(0x5E), true},
        {"CONTROL_F2", extended(0x5F), true},
        {"CONTROL_F3", extended(0x60), true},
        {"CONTROL_F4", extended(0x61), true},
        {"CONTROL_F5", extended(0x62), true},
        {"CONTROL_F6", extended(0x63), true},
        {"CONTROL_F7", extended(0x64), true},
        {"CONTROL_F8", extended(0x65), true},
        {"CONTROL_F9", extended(0x66), true},
        {"CONTROL_F10", extended(0x67), true},
        {"CONTROL_F11", extended(0x89), true},
        {"CONTROL_F12", extended(0x8A), true},
        {"INSERT", extended(0x52), true},
        {"DELETE", extended(0x53), true},
        {"HOME", extended(0x47), true},
        {"END", extended(0x4F), true},
        {"PAGEUP", extended(0x49), true},
        {"PAGEDOWN", extended(0x51), true},
        {"CIMA", extended(0x48), true},
        {"BAIXO", extended(0x50), true},
        {"ESQUERDA", extended(0x4B), true},
        {"DIREITA", extended(0x4D), true},
        {"BACKSPACE", Bytes{"\b"}, true},
        {"ESC", Bytes{"\x1b"}, true},
        {"TAB", Bytes{"\t"}, true},
        {"BLACK", 0, false},
        {"BLUE", 1, false},
        {"GREEN", 2, false},
        {"CYAN", 3, false},
        {"RED", 4, false},
        {"MAGENTA", 5, false},
        {"BROWN", 6, false},
        {"LIGHTGRAY", 7, false},
        {"DARKGRAY", 8, false},
        {"LIGHTBLUE", 9, false},
        {"LIGHTGREEN", 10, false},
        {"LIGHTCYAN", 11, false},
        {"LIGHTRED", 12, false},
        {"LIGHTMAGENTA", 13, false},
        {"YELLOW", 14, false},
        {"WHITE", 15, false},
    };
    testing::FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);

    // Only key rows add to this set: colour rows hold integers, so bytes() is never asked of them.
    // There are 39 key rows (ENTER, 12 F keys, ALT_F1, 12 CONTROL keys, 6 editing keys, 4 arrows,
    // BACKSPACE, ESC, TAB), so a set of 39 means no duplicates.
    std::set<std::string> key_bytes;
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(self.get(row.name), row.value);
        EXPECT_EQ(fake.module().contains(row.name), row.on_host);
        if (row.on_host) key_bytes.insert(row.value.bytes().value);
    }
    // No two names hold the same key.
    EXPECT_EQ(key_bytes.size(), 39u);
}

} // namespace
} // namespace ltsb
