/*
 * The goodbye is spoken and beeped before the throw unwinds to the entry point.
 */
#include "app/fechar.hpp"

#include "app/exit.hpp"
#include "ltsb/ltsb.hpp"

namespace lirato {

void fechar() {
    ltsb::sintWriteln("Até a próxima!");
    ltsb::sintBip();
    throw ExitRequest{};
}

} // namespace lirato
