#include "app/conversar.hpp"

#include "app/historico.hpp"
#include "ltsb/ltsb.hpp"

#include <string>

namespace lirato {
namespace {

// One record of four lines, written whole or not at all, only after the answer has been spoken.
void registrar(const std::string& mensagem, const std::string& resposta) {
    HistoryFile arquivo(HistoryMode::UpdateAppend);
    arquivo.write_record({"Usuário.", mensagem, "IA.", resposta});
    arquivo.close();
}

void trocar_mensagem(const genai::GenerativeModel& model) {
    ltsb::sintWriteln("Digite a mensagem.");
    ltsb::sintClek();
    const std::string mensagem = ltsb::sintReadln();
    const genai::GenerateContentResponse response = model.generate_content(mensagem);
    const std::string resposta = response.text();
    ltsb::sintWriteln(resposta);
    registrar(mensagem, resposta);
}

} // namespace

void conversar(const genai::GenerativeModel& model) {
    // Only an error ends the conversation; it reaches the caller untouched.
    for (;;)
        trocar_mensagem(model);
}

} // namespace lirato
