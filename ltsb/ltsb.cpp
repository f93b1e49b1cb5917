#include "ltsb/ltsb.hpp"

#include "ltsb/any_value.hpp"
#include "ltsb/colours.hpp"
#include "ltsb/host/host.hpp"
#include "ltsb/key_codes.hpp"
#include "ltsb/key_reader.hpp"
#include "ltsb/script_runner.hpp"

#include <array>
#include <exception>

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
    // Loaded once. A failure is kept and given to every later request too: loading again would
    // wrap the outputs that the failed attempt had already replaced.
    struct Loaded {
        ModuleObject self{"ltsb"};
        std::exception_ptr failure;
    };
    static Loaded loaded = [] {
        Loaded made;
        try {
            load(host::host_module(), made.self);
        } catch (...) {
            made.failure = std::current_exception();
        }
        return made;
    }();
    if (loaded.failure) std::rethrow_exception(loaded.failure);
    return loaded.self;
}

} // namespace ltsb
