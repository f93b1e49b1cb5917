#include "app/reconhecer_voz.hpp"

#include "ltsb/ltsb.hpp"
#include "mixer/mixer.hpp"
#include "sr/sr.hpp"

namespace lirato {
namespace {

// The microphone is open only while the phrase is captured; the cue plays over the capture.
sr::AudioData capture(sr::Recognizer& r, const mixer::Sound& entrada) {
    sr::Microphone source;
    entrada.play();
    return r.listen(source);
}

} // namespace

std::optional<std::string> reconhecer_voz() {
    sr::Recognizer r;
    // Loaded before the microphone is touched: a missing cue fails with no device opened.
    const mixer::Sound entrada("new mensage.mp3");
    const sr::AudioData audio = capture(r, entrada);
    try {
        return r.recognize_google(audio, "pt-BR");
    } catch (const sr::UnknownValueError&) {
        ltsb::sintWriteln("Não entendi o que você disse. Tente novamente.");
    } catch (const sr::RequestError&) {
        ltsb::sintWriteln("Erro no serviço de reconhecimento de voz.");
    }
    return std::nullopt;
}

} // namespace lirato
