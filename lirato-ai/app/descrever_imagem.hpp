/*
 * Declares the image description step: path read, image described aloud, record appended.
 */
#pragma once

#include "genai/genai.hpp"

namespace lirato {

void descrever_imagem(const genai::GenerativeModel& model);

} // namespace lirato
