#include "ltsb/host/host.hpp"

namespace ltsb::host {

void register_console_entries(ModuleObject&) {}

} // namespace ltsb::host
