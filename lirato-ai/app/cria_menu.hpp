#pragma once
// The spoken arrow-key menu.

#include <functional>
#include <string>
#include <vector>

namespace lirato {

// What the menu does to the outside world; `criaMenu` fills it with the host library.
struct MenuIo {
    std::function<std::string()> readKey;                // blocks; one raw byte per call
    std::function<void()> sintPara;                      // stops the speech in progress
    std::function<void()> sintBip;                       // a short beep
    std::function<void(const std::string&)> sintWriteln; // speaks one option; returns at once
};

// Runs one menu over `menu` through `io`: speaks the first option, then handles keys until
// Enter (returns the selected 1-based position) or Escape (returns 0). Blocks on keys with no
// time limit. An empty list throws std::out_of_range before anything is spoken or read; errors
// of `io` pass through unchanged.
int run_menu(const std::vector<std::string>& menu, const MenuIo& io);

// run_menu through the host library: readKey, sintPara, sintBip and sintWriteln.
int criaMenu(const std::vector<std::string>& menu);

} // namespace lirato
