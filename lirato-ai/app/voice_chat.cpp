#include "app/voice_chat.hpp"

#include "app/processar_resposta.hpp"
#include "app/reconhecer_voz.hpp"
#include "settings/settings.hpp"
#include "sr/sr.hpp"

namespace lirato {

void voice_chat(const genai::GenerativeModel& model) {
    // Without the key every recognition is refused, so the exit phrase could never be heard:
    // better a clear error now than a microphone that listens in vain.
    if (settings::recognition_key().empty())
        throw sr::NoKeyError("LIRATO_RECOGNITION_KEY is not set");
    for (;;) {
        const std::optional<std::string> text_speak = reconhecer_voz();
        // An empty transcript is let go in silence, like a failed one.
        if (text_speak && !text_speak->empty()) processar_resposta(model, *text_speak);
    }
}

} // namespace lirato
