#include "app/descrever_imagem.hpp"

#include "app/historico.hpp"
#include "image/image.hpp"
#include "ltsb/ltsb.hpp"

#include <string>

namespace lirato {
namespace {

const std::string pedido = "Descreva a imagem em: pt-br";

} // namespace

void descrever_imagem(const genai::GenerativeModel& model) {
    // Opened before the prompt and held to the end, so a failed description still leaves the
    // file created; on any way out the object closes it.
    HistoryFile arquivo(HistoryMode::Append);
    ltsb::sintWriteln("Cole o caminho da imagem.");
    // The line is the path as typed: blanks and quotes stay, and so does the record.
    const std::string caminhoImagem = ltsb::sintReadln();
    const PIL::Image imagem = PIL::open(caminhoImagem);
    const genai::GenerateContentResponse descreve = model.generate_content({imagem, pedido});
    const std::string descricao = descreve.text();
    ltsb::sintWriteln(descricao);
    arquivo.write_record({"Usuário:", caminhoImagem, "IA:", descricao});
    arquivo.close();
}

} // namespace lirato
