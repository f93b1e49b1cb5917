/*
 * FakeHost fills its module object with one function per entry name, each forwarding to answer().
 * answer() records the call, throws HostFailure if the name was marked failing, and otherwise pops
 * the next scripted result or gives null. install_into shares those same functions, so calls
 * through another module are recorded here.
 */
#include "fake_host.hpp"

namespace ltsb::testing {

std::vector<std::string> FakeHost::library_entries() {
    return {"sintInic", "sintFim",     "sintWrite",     "sintWriteln", "write",
            "writeln",  "sintPara",    "sintBip",       "sintClek",    "sintReadln",
            "readKey",  "sintReadKey", "executaScript", "clrScr",      "_interno"};
}

FakeHost::FakeHost(const std::vector<std::string>& names) {
    for (const auto& name : names)
        add_entry(name);
}

void FakeHost::add_entry(const std::string& name) {
    // The lambda captures `this`, so the FakeHost must outlive its module and every module its
    // entries were installed into.
    module_.set(name, make_function(name, description_of(name), module_.name(),
                                    [this, name](const Args& args) { return answer(name, args); }));
}

void FakeHost::script(const std::string& name, std::vector<Value> results) {
    // Replaces any results still queued for `name` rather than appending.
    scripted_[name] = std::deque<Value>(results.begin(), results.end());
}

void FakeHost::install_into(ModuleObject& target) const {
    for (const auto& name : module_.names())
        target.set(name, module_.get(name));
}

std::vector<std::string> FakeHost::call_names() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        out.push_back(c.name);
    return out;
}

Value FakeHost::answer(const std::string& name, const Args& args) {
    calls_.push_back({name, args});
    // The call is recorded before the throw, so tests still see the failed call.
    if (failing_.contains(name)) throw HostFailure(name + " falhou");
    // operator[] creates an empty queue for an unscripted name, which answers null.
    auto& queue = scripted_[name];
    if (queue.empty()) return {};
    Value next = queue.front();
    queue.pop_front();
    return next;
}

} // namespace ltsb::testing
