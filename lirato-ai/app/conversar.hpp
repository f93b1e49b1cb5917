#pragma once

#include "genai/genai.hpp"

namespace lirato {

void conversar(const genai::GenerativeModel& model);

} // namespace lirato
