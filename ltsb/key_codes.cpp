#include "ltsb/key_codes.hpp"

#include <string>

namespace ltsb {
namespace {

// The byte string of one byte `x` (0 to 255).
Bytes chr(int x) {
    return Bytes{std::string(1, static_cast<char>(x))};
}

// An extended key: the prefix 0x00, then the key's code.
Bytes extended(int code) {
    return Bytes{chr(0).value + chr(code).value};
}

// Twelve function-key names, `prefixo` followed by 1 to 12. Keys 1 to 10 have consecutive codes
// from `inicio`; 11 and 12 sit elsewhere in the PC table, from `inicio_11`, which is also what
// the host key reader gives for them (carrying `inicio` on would make CONTROL_F11 equal ALT_F1).
void install_function_keys(ModuleObject& host, const std::string& prefixo, int inicio,
                           int inicio_11) {
    for (int i = 1; i <= 12; ++i) {
        const int code = i <= 10 ? inicio + i - 1 : inicio_11 + i - 11;
        host.set(prefixo + std::to_string(i), extended(code));
    }
}

} // namespace

void install_key_codes(ModuleObject& host) {
    host.set("ENTER", Bytes{"\r"});
    install_function_keys(host, "F", 59, 0x85);
    host.set("ALT_F1", extended(104));
    install_function_keys(host, "CONTROL_F", 94, 0x89);
    host.set("INSERT", extended(82));
    host.set("DELETE", extended(83));
    host.set("HOME", extended(71));
    host.set("END", extended(79));
    host.set("PAGEUP", extended(73));
    host.set("PAGEDOWN", extended(81));
    host.set("CIMA", extended(72));
    host.set("BAIXO", extended(80));
    host.set("ESQUERDA", extended(75));
    host.set("DIREITA", extended(77));
    host.set("BACKSPACE", Bytes{"\b"});
    host.set("ESC", chr(27));
    host.set("TAB", Bytes{"\t"});
}

} // namespace ltsb
