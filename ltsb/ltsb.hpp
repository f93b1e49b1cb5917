#pragma once
// The speech console module `ltsb`: the host library as its users reach it, with outputs that
// take any value, a whole-key reader, named key codes, colours and a one-call script runner.
//
// The functions below are a thin face: each looks its entry up in the shared table when called,
// so an entry replaced at run time is the one that runs.

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/module.hpp"
#include "ltsb/host/value.hpp"

#include <string>

namespace ltsb {

// The loaded `ltsb` module; the first call loads it (once per process) over the host library.
// A failed load throws its error again at every later call rather than loading twice.
ModuleObject& module();

// The loading steps over a given host module object, into `self` (tests use a fake host).
void load(ModuleObject& host, ModuleObject& self);

// --- The face the application calls. Outputs return before the speech ends. ---
Value sintInic(Value modo = 0, Value arg = "");
Value sintFim();
Value sintWriteln(Value valor = {});
Value sintWrite(Value valor = {});
Value write(Value valor = {});
Value writeln(Value valor = {});
Value sintPara();
Value sintBip();
Value sintClek();
// Blocks for a typed line; returns it without its line end.
std::string sintReadln();
// Block for one key; return one byte (an extended key: "\0", then its code on the next call).
std::string readKey();
std::string sintReadKey();
// Blocks for a whole key in its joined form (one byte, or "\0" and the code).
std::string ltsbLeTecla(bool falar = true);
Value ltsbExecutaScript(Value nomeArq, Value funcao_externa = {});
Value clrScr();
Value clrscr();

} // namespace ltsb
