#include "app/voice_chat.hpp"

#include <stdexcept>

namespace lirato {

void voice_chat(const genai::GenerativeModel&) {
    throw std::runtime_error("voice_chat: modo ainda não disponível");
}

} // namespace lirato
