#pragma once
// Matching a call's arguments to a routine's parameters, the way the module's users write calls:
// by position first, then by name, with defaults for what is left out.

#include "ltsb/host/value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ltsb {

struct Parameter {
    std::string name;
    std::optional<Value> default_value; // empty: the argument is required
};

// One value per parameter, in the parameters' order. Throws TypeError, before anything is
// called, for too many positional values, an unknown name, a parameter given twice or a
// required one left out.
std::vector<Value> bind_arguments(std::string_view routine, const std::vector<Parameter>& params,
                                  const Args& args);

} // namespace ltsb
