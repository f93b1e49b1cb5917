/*
 * Stores a module's entries as a vector of name and value pairs searched linearly, keeping the
 * order of first addition. find underlies get and contains. set replaces in place or appends,
 * erase shifts later entries up, and call fetches a value and invokes it as a function.
 */
#include "ltsb/host/module.hpp"

#include <algorithm>

namespace ltsb {

const Value* ModuleObject::find(std::string_view name) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& e) { return e.first == name; });
    // The pointer points into the vector, so a later set that appends, or an erase, can invalidate
    // it.
    return it == entries_.end() ? nullptr : &it->second;
}

const Value& ModuleObject::get(std::string_view name) const {
    if (const Value* v = find(name)) return *v;
    throw AttributeError("module '" + name_ + "' has no attribute '" + std::string(name) + "'");
}

void ModuleObject::set(std::string name, Value value) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& e) { return e.first == name; });
    // Replacing keeps the entry's position; only a new name goes to the end.
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace_back(std::move(name), std::move(value));
}

bool ModuleObject::erase(std::string_view name) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const auto& e) { return e.first == name; });
    if (it == entries_.end()) return false;
    // The later entries move up one place and keep their order.
    entries_.erase(it);
    return true;
}

std::vector<std::string> ModuleObject::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

Value ModuleObject::call(std::string_view name, const Args& args) const {
    // Copy the function handle first: the call may replace the entry it came from.
    const FunctionPtr f = get(name).function();
    return f->call(args);
}

} // namespace ltsb
