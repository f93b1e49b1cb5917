#include "app/cria_menu.hpp"

#include "app/menu_step.hpp"
#include "ltsb/ltsb.hpp"

#include <optional>

namespace lirato {
namespace {

// Speech stops after the first byte, before the key is even known, so a user who moves fast
// hears only the option selected last. The prefix 0x00 takes exactly one more byte.
MenuKey read_menu_key(const MenuIo& io) {
    MenuKey key{io.readKey(), false};
    io.sintPara();
    if (key.key == std::string_view("\0", 1)) key = MenuKey{io.readKey(), true};
    return key;
}

} // namespace

int run_menu(const std::vector<std::string>& menu, const MenuIo& io) {
    std::size_t currentItem = 1;
    io.sintWriteln(menu.at(currentItem - 1));
    std::optional<int> option;
    while (!option) {
        const MenuStep step = menu_step(currentItem, menu.size(), read_menu_key(io));
        currentItem = step.currentItem;
        if (step.beep) io.sintBip();
        if (step.speak) io.sintWriteln(menu.at(currentItem - 1));
        option = step.option;
    }
    return *option;
}

int criaMenu(const std::vector<std::string>& menu) {
    const MenuIo io{
        [] { return ltsb::readKey(); },
        [] { ltsb::sintPara(); },
        [] { ltsb::sintBip(); },
        [](const std::string& text) { ltsb::sintWriteln(text); },
    };
    return run_menu(menu, io);
}

} // namespace lirato
