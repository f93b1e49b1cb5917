#pragma once

#include "genai/genai.hpp"

namespace lirato {

void voice_chat(const genai::GenerativeModel& model);

} // namespace lirato
