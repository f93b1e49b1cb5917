// A program in miniature, ending by one of its roads (the first argument), with the goodbye (the
// second) and an error sentence (the third):
//   return                 the goodbye and a beep, then main returns;
//   interrupt              the same, with Ctrl+C arriving just before main returns;
//   answer-input-return    a long answer, a wait for the user, then as `return`;
//   answer-input-sintFim   a long answer, a wait for the user, then the error sentence, the
//                          goodbye, a beep and the end that sintFim makes;
//   answer-wait-ctrl-c     a long answer, waited for until Ctrl+C comes from outside (status 1).

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/voice.hpp"
#include "ltsb/host/voice_drain.hpp"

#include <csignal>
#include <string>

namespace {

namespace voice = ltsb::host::voice;

// About an hour of speech: never heard to its end.
std::string long_answer() {
    std::string out;
    while (out.size() < 50000)
        out += "Esta é uma parte de uma resposta muito longa do modelo. ";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const std::string mode = argv[1];
    ltsb::interrupt::install();
    voice::start();
    if (mode.starts_with("answer-")) voice::speak(long_answer());
    if (mode.starts_with("answer-input-")) voice::note_input();
    if (mode == "answer-wait-ctrl-c") {
        try {
            voice::finish_speech();
        } catch (const ltsb::KeyboardInterrupt&) {
            return 1;
        }
        return 3;
    }
    if (mode == "answer-input-sintFim") {
        voice::speak(argv[3]);
        voice::speak(argv[2]);
        voice::beep();
        voice::finish_speech();
        voice::stop();
        return 0;
    }
    voice::speak(argv[2]);
    voice::beep();
    if (mode == "interrupt") std::raise(SIGINT);
    return 0;
}
