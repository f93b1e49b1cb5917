#pragma once
// The exit request: how the closing routine ends the program.

namespace lirato {

// Raised only by `fechar`. Deliberately not a std::exception: the error road catches ordinary
// errors only, so this passes through it untouched and the entry point turns it into status 0.
struct ExitRequest {};

} // namespace lirato
