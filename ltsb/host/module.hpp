#pragma once
// A module object: one shared table of named entries that can be read, replaced and added to
// while the program runs. Entries keep the order in which they were first added.

#include "ltsb/host/value.hpp"

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ltsb {

// A name that the module does not hold.
struct AttributeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ModuleObject {
public:
    explicit ModuleObject(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // nullptr when the name is not held.
    const Value* find(std::string_view name) const;
    // Throws AttributeError "module '<module>' has no attribute '<name>'".
    const Value& get(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Adds the entry, or replaces it in place (keeping its position).
    void set(std::string name, Value value);
    // Withdraws the entry; false when it was not there.
    bool erase(std::string_view name);

    // The names in order.
    std::vector<std::string> names() const;

    // Looks the entry up now and calls it; TypeError when it is not a function.
    Value call(std::string_view name, const Args& args = {}) const;

private:
    std::string name_;
    std::vector<std::pair<std::string, Value>> entries_;
};

} // namespace ltsb
