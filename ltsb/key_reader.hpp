#pragma once
// The whole-key reader `ltsbLeTecla`.

#include "ltsb/host/module.hpp"

#include <string>

namespace ltsb {

// `ltsbLeTecla(falar = true)`: blocks for one key and returns it in its joined form (one byte,
// or 0x00 and the code). The first byte comes from `host`'s `sintReadKey` when `falar` is true,
// from `readKey` otherwise; the code of an extended key always from `readKey`. The host's
// readers are looked up at each call; `host` must outlive the reader.
FunctionPtr make_key_reader(const ModuleObject& host, std::string module);

} // namespace ltsb
