#pragma once

#include "genai/genai.hpp"

#include <string>

namespace lirato {

// The spoken answer to one recognised phrase: starts the cue "notification.mp3"; on the exit
// phrase "saia da tela" (exactly) runs fechar(), which does not return; otherwise asks the
// model, turns the answer's text into Portuguese speech in memory and plays it, returning once
// the playing has ended. The answer is only heard: nothing is written, spoken or logged.
// Any failure is an ordinary error that leaves at once (nothing played if it comes first).
void processar_resposta(const genai::GenerativeModel& model, const std::string& text_speak);

} // namespace lirato
