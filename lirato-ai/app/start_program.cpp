#include "app/start_program.hpp"

#include "app/conversar.hpp"
#include "app/cria_menu.hpp"
#include "app/descrever_imagem.hpp"
#include "app/error_report.hpp"
#include "app/fechar.hpp"
#include "app/voice_chat.hpp"
#include "genai/errors.hpp"
#include "genai/genai.hpp"
#include "ltsb/ltsb.hpp"
#include "mixer/mixer.hpp"
#include "settings/settings.hpp"

#include <exception>
#include <string>
#include <vector>

namespace lirato {
namespace {

void welcome(const mixer::Sound& entrada) {
    ltsb::sintInic(0, "");
    ltsb::sintBip();
    ltsb::sintClek();
    entrada.play(); // plays on while the lines below are spoken
    ltsb::sintWriteln("Bem-vindo!");
    ltsb::sintBip();
    ltsb::sintWriteln("Lirato AI, versão: 5.0");
    ltsb::sintWriteln("Autor: Equipe Lirato.");
}

genai::GenerativeModel make_model() {
    genai::configure(settings::gemini_api_key());
    return genai::GenerativeModel(settings::gemini_model());
}

void dispatch(int opcao, const genai::GenerativeModel& model) {
    if (opcao == 1)
        conversar(model);
    else if (opcao == 2)
        descrever_imagem(model);
    else if (opcao == 3)
        voice_chat(model);
    else if (opcao == 0)
        fechar();
}

[[noreturn]] void main_loop(const genai::GenerativeModel& model,
                            const std::vector<std::string>& opcoes) {
    for (;;) {
        ltsb::sintClek();
        ltsb::sintWriteln("Escolha a sua opção. use as setas.");
        dispatch(criaMenu(opcoes), model);
    }
}

void goodbye_and_stop() {
    ltsb::sintWriteln("Até a próxima!");
    ltsb::sintFim();
}

} // namespace

void start_program() {
    const mixer::Sound entrada("bem.mp3");
    welcome(entrada);
    const genai::GenerativeModel model = make_model();
    const std::vector<std::string> opcoes{"conversar", "descrever imagem", "ativar modo voz"};
    try {
        main_loop(model, opcoes);
    } catch (const genai::EmptyContentsError&) {
        // An empty typed line is how the user leaves the chat: the goodbye, and no failure.
        goodbye_and_stop();
    } catch (const std::exception& error) {
        // The error road. The exit request and the keyboard interrupt are no std::exception,
        // so they pass by without a goodbye. The user hears what failed before the goodbye;
        // the error goes on to the entry point's report.
        ltsb::sintWriteln(std::string(sentence(failure_of(error))));
        goodbye_and_stop();
        throw;
    }
}

} // namespace lirato
