#pragma once
// The start routine: the welcome, the model, and the main loop with its error road.

namespace lirato {

// Loads "bem.mp3", starts the synthesizer, greets, makes the model and the option list, then
// runs the main loop until the program ends. Never returns normally:
// - the closing routine raises ExitRequest through it;
// - an ordinary error in the main loop takes the error road (goodbye, sintFim) and is then
//   raised again for the entry point to report; an error on the error road replaces it;
// - errors of the start-up steps and the keyboard interrupt pass through untouched.
[[noreturn]] void start_program();

} // namespace lirato
