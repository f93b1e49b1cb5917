#pragma once
// The spoken menu's key handling, decided apart from reading and speaking.

#include <cstddef>
#include <optional>
#include <string>

namespace lirato {

// One key as the menu read it: `specialKey` when the first byte was the prefix 0x00 and `key`
// is the byte read after it; otherwise `key` is the value of the one read, compared whole.
struct MenuKey {
    std::string key;
    bool specialKey = false;
};

// What one key does to a run of the menu.
struct MenuStep {
    std::size_t currentItem = 1; // the selected position after the key, 1-based
    bool beep = false;           // beep first (a move past either end)
    bool speak = false;          // then speak the option at `currentItem`
    std::optional<int> option;   // set when the run ends: the position on Enter, 0 on Escape
};

// Handles one key with `currentItem` selected among `count` options (count >= 1). Pure.
MenuStep menu_step(std::size_t currentItem, std::size_t count, const MenuKey& key);

} // namespace lirato
