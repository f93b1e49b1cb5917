#pragma once
// The start routine: the welcome, the model, and the main loop with its error road.

namespace lirato {

// Loads "bem.mp3", starts the synthesizer, greets, makes the model and the option list, then
// runs the main loop until the program ends:
// - the closing routine raises ExitRequest through it;
// - an empty typed line (genai::EmptyContentsError) leaves the chat: goodbye, sintFim, and
//   start_program returns;
// - any other ordinary error in the main loop takes the error road (the sentence saying what
//   failed, the goodbye, sintFim) and is then raised again for the entry point to report; an
//   error on the error road replaces it;
// - errors of the start-up steps and the keyboard interrupt pass through untouched.
void start_program();

} // namespace lirato
