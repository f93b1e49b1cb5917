#include "app/descrever_imagem.hpp"

#include <stdexcept>

namespace lirato {

void descrever_imagem(const genai::GenerativeModel&) {
    throw std::runtime_error("descrever_imagem: modo ainda não disponível");
}

} // namespace lirato
