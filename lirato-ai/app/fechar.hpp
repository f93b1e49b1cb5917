#pragma once
// The closing routine: the goodbye that ends the program with status 0.

namespace lirato {

// Speaks "Até a próxima!", beeps and raises ExitRequest; never returns. The synthesizer is
// left running: nothing of the program runs after the beep.
[[noreturn]] void fechar();

} // namespace lirato
