#pragma once
// The any-value rule of the host library's text outputs, and the wrapper that applies it.

#include "ltsb/host/value.hpp"

#include <string>

namespace ltsb {

// What a host text output receives for `valor` (null when it was left out): null gives the
// empty text; a text, of a derived kind too, is given as that very value; anything else gives
// its text form (a byte string is not decoded).
Value spoken_text(const Value& valor);

// A new any-value wrapper around the host text output `held`: it takes at most one value, by
// position or as `valor`, and calls `held` once with the spoken text of it, returning what
// `held` returns. It bears `held`'s name and description, names `host_library` as its module
// and keeps `held` as the entry it wraps.
FunctionPtr make_any_value_wrapper(FunctionPtr held, std::string host_library);

} // namespace ltsb
