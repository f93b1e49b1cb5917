#include "ltsb/colours.hpp"

#include <array>
#include <string_view>

namespace ltsb {

void install_colours(ModuleObject& self) {
    // In the order of their numbers: the position is the colour.
    static constexpr std::array<std::string_view, 16> names = {
        "BLACK",    "BLUE",         "GREEN",    "CYAN",      "RED",        "MAGENTA",
        "BROWN",    "LIGHTGRAY",    "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN",
        "LIGHTRED", "LIGHTMAGENTA", "YELLOW",   "WHITE"};
    for (std::size_t i = 0; i < names.size(); ++i)
        self.set(std::string(names[i]), Value{static_cast<long long>(i)});
}

} // namespace ltsb
