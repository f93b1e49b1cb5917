#include "app/voice_chat.hpp"

#include "app/processar_resposta.hpp"
#include "app/reconhecer_voz.hpp"

namespace lirato {

void voice_chat(const genai::GenerativeModel& model) {
    for (;;) {
        const std::optional<std::string> text_speak = reconhecer_voz();
        // An empty transcript is let go in silence, like a failed one.
        if (text_speak && !text_speak->empty()) processar_resposta(model, *text_speak);
    }
}

} // namespace lirato
