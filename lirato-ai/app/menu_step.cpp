#include "app/menu_step.hpp"

#include <string_view>

namespace lirato {
namespace {

// Extended keys always end by speaking the selected option, even when nothing moved, so the
// user always hears where they are.
MenuStep extended_key(std::size_t currentItem, std::size_t count, std::string_view key) {
    MenuStep step{currentItem, false, true, std::nullopt};
    if (key == "\x50") { // Down
        if (currentItem < count)
            ++step.currentItem;
        else
            step.beep = true;
    } else if (key == "\x48") { // Up
        if (currentItem > 1)
            --step.currentItem;
        else
            step.beep = true;
    } else if (key == "\x47") { // Home
        step.currentItem = 1;
    } else if (key == "\x4F") { // End
        step.currentItem = count;
    }
    return step;
}

// Plain keys other than Enter and Escape are passed over in silence.
MenuStep plain_key(std::size_t currentItem, std::string_view key) {
    MenuStep step{currentItem, false, false, std::nullopt};
    if (key == "\r")
        step.option = static_cast<int>(currentItem);
    else if (key == "\x1b")
        step.option = 0;
    return step;
}

} // namespace

MenuStep menu_step(std::size_t currentItem, std::size_t count, const MenuKey& key) {
    return key.specialKey ? extended_key(currentItem, count, key.key)
                          : plain_key(currentItem, key.key);
}

} // namespace lirato
