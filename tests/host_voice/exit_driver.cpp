// A program in miniature: starts the voice, speaks its first argument, beeps and returns from
// main at once. With a second argument, Ctrl+C arrives just before it returns.

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/voice.hpp"

#include <csignal>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    ltsb::interrupt::install();
    ltsb::host::voice::start();
    ltsb::host::voice::speak(argv[1]);
    ltsb::host::voice::beep();
    if (argc > 2) std::raise(SIGINT);
    return 0;
}
