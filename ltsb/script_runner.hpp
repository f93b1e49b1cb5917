#pragma once
// The one-call script runner `ltsbExecutaScript`.

#include "ltsb/host/module.hpp"

#include <string>

namespace ltsb {

// `ltsbExecutaScript(nomeArq, funcao_externa = null)`: calls `host`'s `executaScript` with
// (nomeArq, "", funcao_externa, 1, "") and returns its result. Blocks while the script runs.
// `host` must outlive the runner.
FunctionPtr make_script_runner(const ModuleObject& host, std::string module);

} // namespace ltsb
