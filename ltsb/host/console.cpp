// The terminal side of `_ltsb`: screen output, key and line input, the script runner.
//
// executaScript(nomeArq, "", funcao_externa, 1, "") runs the file `nomeArq` as a program
// (without a shell) and returns its exit status as an integer (128 + the signal when a signal
// ended it). When `funcao_externa` is a function, it is called once, with the status as its
// one argument, after the script has ended; what it returns is not used, an error it raises
// reaches the caller. The second and fifth arguments (texts) and the fourth (an integer) are
// checked for their kind and otherwise have no effect. Only `nomeArq` is required.
//
// Each reader first tells the voice that the program now waits for the user, so that what was
// said before is not kept as the program's last words.
//
// sintReadKey speaks a key once, when its first byte is returned: an extended key is named on
// its 0x00 prefix, and the code byte that follows (from either reader) is silent.

#include "ltsb/host/entry_arguments.hpp"
#include "ltsb/host/host.hpp"
#include "ltsb/host/input.hpp"
#include "ltsb/host/key_names.hpp"
#include "ltsb/host/screen.hpp"
#include "ltsb/host/script.hpp"
#include "ltsb/host/transcript.hpp"
#include "ltsb/host/voice.hpp"

#include <memory>
#include <string>
#include <unistd.h>

namespace ltsb::host {
namespace {

const std::string& text_argument(const Args& args, std::string_view entry) {
    check_arguments(args, entry, 1, 1);
    return text_at(args, entry, 1);
}

void check_script_arguments(const Args& args) {
    check_arguments(args, "executaScript", 1, 5);
    const auto& p = args.positional;
    check_kind(p[0], p[0].is_text(), "executaScript", 1, "str");
    if (p.size() > 1) check_kind(p[1], p[1].is_text(), "executaScript", 2, "str");
    if (p.size() > 2)
        check_kind(p[2], p[2].is_null() || p[2].is_function(), "executaScript", 3,
                   "function or None");
    if (p.size() > 3) check_kind(p[3], p[3].is_integer(), "executaScript", 4, "int");
    if (p.size() > 4) check_kind(p[4], p[4].is_text(), "executaScript", 5, "str");
}

transcript::Fields with_text(std::string_view text) {
    return {text, std::nullopt};
}
transcript::Fields with_key(std::string_view key) {
    return {std::nullopt, key};
}

void add(ModuleObject& m, const char* name, const char* description,
         std::function<Value(const Args&)> call) {
    m.set(name, make_function(name, description, m.name(), std::move(call)));
}

void add_output_entries(ModuleObject& m) {
    add(m, "write", "Escreve um texto na tela, sem falar.", [](const Args& args) -> Value {
        const std::string& text = text_argument(args, "write");
        write_out(text);
        transcript::record("write", with_text(text));
        return nullptr;
    });
    add(m, "writeln", "Escreve um texto na tela, sem falar, e muda de linha.",
        [](const Args& args) -> Value {
            const std::string& text = text_argument(args, "writeln");
            write_out(text + "\n");
            transcript::record("writeln", with_text(text));
            return nullptr;
        });
}

void add_clear_entry(ModuleObject& m) {
    add(m, "clrScr", "Limpa a tela.", [](const Args& args) -> Value {
        check_arguments(args, "clrScr", 0, 0);
        clear_screen();
        transcript::record("clrScr");
        return nullptr;
    });
}

void speak_key(const std::string& key) {
    if (const std::string name = keys::spoken_name(key); !name.empty()) voice::speak(name);
}

void add_input_entries(ModuleObject& m) {
    // One input for the three readers, so what one reads ahead the others still get.
    const auto input =
        std::make_shared<Input>(STDIN_FILENO, [](std::string_view text) { write_raw(text); });
    add(m, "sintReadln", "Espera uma linha digitada e a devolve sem o fim de linha.",
        [input](const Args& args) -> Value {
            check_arguments(args, "sintReadln", 0, 0);
            voice::note_input();
            std::string line = input->read_line();
            transcript::record("sintReadln", with_text(line));
            return line;
        });
    add(m, "readKey", "Espera uma tecla e devolve o seu código, sem falar.",
        [input](const Args& args) -> Value {
            check_arguments(args, "readKey", 0, 0);
            voice::note_input();
            const std::string byte(1, input->read_key().byte);
            transcript::record("readKey", with_key(byte));
            return Bytes{byte};
        });
    add(m, "sintReadKey", "Espera uma tecla, fala o seu nome e devolve o seu código.",
        [input](const Args& args) -> Value {
            check_arguments(args, "sintReadKey", 0, 0);
            voice::note_input();
            const KeyByte key = input->read_key();
            speak_key(key.begins);
            const std::string byte(1, key.byte);
            transcript::record("sintReadKey", with_key(byte));
            return Bytes{byte};
        });
}

void add_script_entry(ModuleObject& m) {
    add(m, "executaScript", "Executa um script e devolve o seu código de saída.",
        [](const Args& args) -> Value {
            check_script_arguments(args);
            const Value status = run_script(args.positional[0].text().value);
            if (args.positional.size() > 2 && args.positional[2].is_function())
                args.positional[2].function()->call(Args{status});
            transcript::record("executaScript");
            return status;
        });
}

} // namespace

void register_console_entries(ModuleObject& m) {
    add_output_entries(m);
    add_input_entries(m);
    add_script_entry(m);
    add_clear_entry(m);
}

} // namespace ltsb::host
