#pragma once
// The special keys the host library knows, with their PC extended codes (the second byte of the
// joined form) for each modifier, and the short Portuguese name that sintReadKey speaks.

#include <optional>
#include <span>
#include <string_view>

namespace ltsb::host::keys {

enum class Modifier { None, Shift, Control, Alt };

enum class Special {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    Insert,
    Delete,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    BackTab, // Shift+Tab: a key of its own on terminals
};

struct SpecialKey {
    Special key;
    std::string_view name;
    // PC extended codes by modifier; 0 where the PC keyboard gives none.
    unsigned char plain, shift, control, alt;
};

// Every row, in the order of `Special`.
std::span<const SpecialKey> special_keys();
const SpecialKey& special_key(Special key);

// The PC code of `key` with `modifier`; nullopt when the PC keyboard has none.
std::optional<unsigned char> pc_code(Special key, Modifier modifier);

// The key and modifier whose PC code is `code`; nullopt for a code no row holds.
struct Coded {
    const SpecialKey* key;
    Modifier modifier;
};
std::optional<Coded> from_pc_code(unsigned char code);

} // namespace ltsb::host::keys
