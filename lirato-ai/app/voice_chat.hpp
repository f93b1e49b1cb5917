#pragma once

#include "genai/genai.hpp"

namespace lirato {

// Voice mode: listens for a phrase, answers it aloud, and listens again, turn after turn.
// Never returns: the exit phrase ends the program through fechar(), and any other error than
// the two recognition failures goes up to the caller. Without a recognition key it throws
// sr::NoKeyError before anything is loaded or opened.
[[noreturn]] void voice_chat(const genai::GenerativeModel& model);

} // namespace lirato
