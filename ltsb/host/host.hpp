#pragma once
// The host speech console library `_ltsb`: its one shared module object.

#include "ltsb/host/module.hpp"

namespace ltsb::host {

// The `_ltsb` module object, made with all its entries on first use; every user gets the same.
ModuleObject& host_module();

// Entries of the terminal side: write, writeln, readKey, sintReadKey, sintReadln,
// executaScript, clrScr.
void register_console_entries(ModuleObject& m);
// Entries of the voice side: sintInic, sintFim, sintWrite, sintWriteln, sintPara, sintBip,
// sintClek.
void register_voice_entries(ModuleObject& m);

} // namespace ltsb::host
