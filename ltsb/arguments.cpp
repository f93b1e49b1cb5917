/*
 * Binds a call's arguments to a routine's parameters: positional values fill the first slots, each
 * named value fills its parameter's slot, then defaults fill the rest. Every check throws
 * TypeError before anything is returned.
 */
#include "ltsb/arguments.hpp"

#include <algorithm>

namespace ltsb {
namespace {

// Example: 1 gives "1 was given", and 3 gives "3 were given".
std::string count_of(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string too_many(std::string_view routine, const std::vector<Parameter>& params,
                     std::size_t given) {
    // A parameter is required when it has no default. Example: params (a, b=1) with 3 given gives
    // "f() takes from 1 to 2 positional arguments but 3 were given".
    const auto required = static_cast<std::size_t>(std::count_if(
        params.begin(), params.end(), [](const Parameter& p) { return !p.default_value; }));
    const std::string takes =
        required == params.size()
            ? count_of(params.size(), "positional argument", "positional arguments")
            : "from " + std::to_string(required) + " to " + std::to_string(params.size()) +
                  " positional arguments";
    return std::string(routine) + "() takes " + takes + " but " +
           count_of(given, "was given", "were given");
}

} // namespace

std::vector<Value> bind_arguments(std::string_view routine, const std::vector<Parameter>& params,
                                  const Args& args) {
    const std::string name(routine);
    if (args.positional.size() > params.size())
        throw TypeError(too_many(routine, params, args.positional.size()));

    // An empty slot means the parameter is not given yet, so a name whose slot a position already
    // filled is caught as given twice.
    std::vector<std::optional<Value>> bound(params.size());
    for (std::size_t i = 0; i < args.positional.size(); ++i)
        bound[i] = args.positional[i];

    for (const auto& named : args.named) {
        // Named, not a structured binding: clang 14 (the fuzz build) cannot capture one.
        const std::string& key = named.first;
        const auto it = std::find_if(params.begin(), params.end(),
                                     [&](const Parameter& p) { return p.name == key; });
        if (it == params.end())
            throw TypeError(name + "() got an unexpected keyword argument '" + key + "'");
        auto& slot = bound[static_cast<std::size_t>(it - params.begin())];
        if (slot) throw TypeError(name + "() got multiple values for argument '" + key + "'");
        slot = named.second;
    }

    std::vector<Value> out;
    out.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        // Defaults are applied only after every name is bound, so a named value always wins over a
        // default.
        if (!bound[i]) bound[i] = params[i].default_value;
        if (!bound[i])
            throw TypeError(name + "() missing 1 required positional argument: '" + params[i].name +
                            "'");
        out.push_back(std::move(*bound[i]));
    }
    return out;
}

} // namespace ltsb
