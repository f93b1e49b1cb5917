#include "ltsb/ltsb.hpp"

#include "ltsb/any_value.hpp"
#include "ltsb/colours.hpp"
#include "ltsb/host/host.hpp"
#include "ltsb/key_codes.hpp"
#include "ltsb/key_reader.hpp"
#include "ltsb/script_runner.hpp"

#include <array>

namespace ltsb {
namespace {

// Replaced inside the host module object itself, so that every user of the host library gets
// outputs that take any value. A missing one stops loading, naming it; those before it stay
// replaced.
void wrap_text_outputs(ModuleObject& host) {
    for (const char* name : std::array{"sintWrite", "sintWriteln", "write", "writeln"})
        host.set(name, make_any_value_wrapper(host.get(name).function(), host.name()));
}

// Every public host entry, as the host stands after our changes, becomes a name of ours; it
// wins over a name of our own written the same. Names beginning with '_' stay private.
void pass_on_public_entries(const ModuleObject& host, ModuleObject& self) {
    for (const auto& name : host.names())
        if (!name.starts_with('_')) self.set(name, host.get(name));
}

} // namespace

void load(ModuleObject& host, ModuleObject& self) {
    wrap_text_outputs(host);
    host.set("ltsbLeTecla", make_key_reader(host, self.name()));
    install_key_codes(host);
    install_colours(self);
    self.set("ltsbExecutaScript", make_script_runner(host, self.name()));
    pass_on_public_entries(host, self);
    // Last, so that a missing clrScr fails only after everything else is in place.
    self.set("clrscr", self.get("clrScr"));
}

ModuleObject& module() {
    // A failed load leaves nothing behind here, so a later request tries again.
    static ModuleObject self = [] {
        ModuleObject made("ltsb");
        load(host::host_module(), made);
        return made;
    }();
    return self;
}

} // namespace ltsb
