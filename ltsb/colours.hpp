#pragma once
// The sixteen colour numbers of the PC text mode.

#include "ltsb/host/module.hpp"

namespace ltsb {

// Adds BLACK (0) to WHITE (15) to `self` as integers, in that order.
void install_colours(ModuleObject& self);

} // namespace ltsb
