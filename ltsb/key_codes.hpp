#pragma once
// The named key codes, in the joined form the key reader returns.

#include "ltsb/host/module.hpp"

namespace ltsb {

// Adds the 39 key-code names (ENTER first, TAB last) to `host` as byte strings.
void install_key_codes(ModuleObject& host);

} // namespace ltsb
