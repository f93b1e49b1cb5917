#include "app/processar_resposta.hpp"

#include "app/fechar.hpp"
#include "gtts/gtts.hpp"
#include "mixer/mixer.hpp"
#include "mixer/music.hpp"

#include <sstream>

namespace lirato {
namespace {

// The whole answer is synthesised before any of it plays; its audio stays in memory.
void speak_answer(const std::string& text) {
    const gtts::gTTS tts_response(text, "pt");
    std::stringstream fp;
    tts_response.write_to_fp(fp);
    fp.seekg(0);
    mixer::music::load(fp);
    mixer::music::play();
    // Blocks until the answer has played; the listening of the next turn must not overlap it.
    mixer::music::wait();
}

} // namespace

void processar_resposta(const genai::GenerativeModel& model, const std::string& text_speak) {
    const mixer::Sound saida("notification.mp3");
    saida.play(); // sounds for the exit phrase too
    if (text_speak == "saia da tela") fechar();
    const genai::GenerateContentResponse response = model.generate_content(text_speak);
    speak_answer(response.text());
}

} // namespace lirato
