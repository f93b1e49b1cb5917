// Calls the host entries named on the command line, in order, and reports each result on
// standard error as "<entry> <result>" (byte strings in hex). "write=Olá" passes one text
// argument. Stops at the first error ("<entry> error: <message>", status 1) or at Ctrl+C
// ("KeyboardInterrupt", status 130).

#include "ltsb/host/host.hpp"
#include "ltsb/host/interrupt.hpp"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace {

std::string hex(const std::string& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0f];
    }
    return out;
}

std::string shown(const ltsb::Value& v) {
    return v.is_bytes() ? hex(v.bytes().value) : ltsb::to_text(v);
}

void report(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

int main(int argc, char** argv) {
    alarm(30); // never outlive a test that forgot it
    ltsb::ModuleObject& host = ltsb::host::host_module();
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const auto equals = step.find('=');
        const std::string entry = step.substr(0, equals);
        ltsb::Args args;
        if (equals != std::string::npos) args.positional.emplace_back(step.substr(equals + 1));
        try {
            report(entry + " " + shown(host.call(entry, args)));
        } catch (const ltsb::KeyboardInterrupt&) {
            report("KeyboardInterrupt");
            return 130;
        } catch (const std::exception& e) {
            report(entry + " error: " + e.what());
            return 1;
        }
    }
    return 0;
}
