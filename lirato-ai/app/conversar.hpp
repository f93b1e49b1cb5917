#pragma once

#include "genai/genai.hpp"

namespace lirato {

// The typed conversation: prompt, line, answer spoken, record appended to the history file, again
// and again. Never returns; every error passes to the caller.
[[noreturn]] void conversar(const genai::GenerativeModel& model);

} // namespace lirato
