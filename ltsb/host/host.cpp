/*
 * The static is built once, on the first call: voice entries first, then console entries.
 */
#include "ltsb/host/host.hpp"

namespace ltsb::host {

ModuleObject& host_module() {
    static ModuleObject m = [] {
        ModuleObject made("_ltsb");
        register_voice_entries(made);
        register_console_entries(made);
        return made;
    }();
    return m;
}

} // namespace ltsb::host
