#include "ltsb/host/host.hpp"
#include "ltsb/host/voice.hpp"

namespace ltsb::host {

void register_voice_entries(ModuleObject&) {}

} // namespace ltsb::host
