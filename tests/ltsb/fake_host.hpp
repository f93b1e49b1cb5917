#pragma once
// A scripted stand-in for the host library's module object: its entries record what they
// receive and give back what the test scripted, so no terminal or voice is touched.

#include "ltsb/host/module.hpp"

#include <deque>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace ltsb::testing {

struct Call {
    std::string name;
    Args args;
};

// What a failing fake entry throws.
struct HostFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FakeHost {
public:
    // The entries the real host library offers, plus one private entry.
    static std::vector<std::string> library_entries();

    explicit FakeHost(const std::vector<std::string>& names = library_entries());
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    ModuleObject& module() { return module_; }
    // Adds a recording entry under `name`, described as description_of(name).
    void add_entry(const std::string& name);
    static std::string description_of(const std::string& name) { return "descrição de " + name; }
    // `name` gives these results, one per call, then null.
    void script(const std::string& name, std::vector<Value> results);
    // `name` throws HostFailure from now on (the call is recorded first).
    void fail(const std::string& name) { failing_.insert(name); }
    // Copies every entry into `target`; the copies keep recording here.
    void install_into(ModuleObject& target) const;

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<std::string> call_names() const;
    void clear_calls() { calls_.clear(); }

private:
    Value answer(const std::string& name, const Args& args);

    ModuleObject module_{"_ltsb"};
    std::map<std::string, std::deque<Value>> scripted_;
    std::set<std::string> failing_;
    std::vector<Call> calls_;
};

} // namespace ltsb::testing

namespace ltsb {
// Readable values in test failures.
inline void PrintTo(const Value& v, std::ostream* os) {
    *os << v.kind_name() << " " << repr(v);
}
} // namespace ltsb
