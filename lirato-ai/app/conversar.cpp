#include "app/conversar.hpp"

#include <stdexcept>

namespace lirato {

void conversar(const genai::GenerativeModel&) {
    throw std::runtime_error("conversar: modo ainda não disponível");
}

} // namespace lirato
