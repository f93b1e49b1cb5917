// The voice side of `_ltsb`: sintInic, sintFim, sintWrite, sintWriteln, sintPara, sintBip,
// sintClek. Each refuses a wrong count or kind of arguments with TypeError, and writes its
// transcript line only once it has succeeded.

#include "ltsb/host/entry_arguments.hpp"
#include "ltsb/host/host.hpp"
#include "ltsb/host/screen.hpp"
#include "ltsb/host/transcript.hpp"
#include "ltsb/host/voice.hpp"
#include "ltsb/host/voice_drain.hpp"

#include <string>
#include <string_view>

namespace ltsb::host {
namespace {

// sintInic(0, ""): both values are accepted and select nothing; there is one voice.
Value sint_inic(const Args& args) {
    check_arguments(args, "sintInic", 2, 2);
    const Value& first = args.positional[0];
    check_kind(first, first.is_integer(), "sintInic", 1, "int");
    text_at(args, "sintInic", 2);
    voice::start();
    transcript::record("sintInic");
    return nullptr;
}

// The last words are let out before the voice goes: what was given since the program last
// waited for the user (an error's sentence, the goodbye) is heard whole, and what was still
// being said before that (a long answer) is dropped, so the end comes soon after the goodbye.
Value sint_fim(const Args& args) {
    check_arguments(args, "sintFim", 0, 0);
    voice::finish_speech();
    voice::stop();
    transcript::record("sintFim");
    return nullptr;
}

Value speak_out(std::string_view name, const Args& args, std::string_view line_end) {
    check_arguments(args, name, 1, 1);
    const std::string& text = text_at(args, name, 1);
    write_out(std::string(text).append(line_end));
    voice::speak(text);
    transcript::record(name, {.text = text, .key = std::nullopt});
    return nullptr;
}

// An entry that takes nothing and runs `act`.
template <class Act>
FunctionPtr plain_entry(const std::string& module, const char* name, const char* description,
                        Act act) {
    return make_function(name, description, module, [name, act](const Args& args) {
        check_arguments(args, name, 0, 0);
        act();
        transcript::record(name);
        return Value{};
    });
}

} // namespace

void register_voice_entries(ModuleObject& m) {
    const std::string& module_name = m.name();
    m.set("sintInic",
          make_function("sintInic", "Inicia a voz do sintetizador.", module_name, sint_inic));
    m.set("sintFim",
          make_function("sintFim", "Encerra a voz do sintetizador.", module_name, sint_fim));
    m.set("sintWriteln",
          make_function("sintWriteln", "Escreve o texto com fim de linha e o fala.", module_name,
                        [](const Args& a) { return speak_out("sintWriteln", a, "\n"); }));
    m.set("sintWrite",
          make_function("sintWrite", "Escreve o texto sem fim de linha e o fala.", module_name,
                        [](const Args& a) { return speak_out("sintWrite", a, ""); }));
    m.set("sintPara", plain_entry(module_name, "sintPara", "Interrompe a fala.", voice::silence));
    m.set("sintBip", plain_entry(module_name, "sintBip", "Toca um bipe curto.", voice::beep));
    m.set("sintClek", plain_entry(module_name, "sintClek", "Toca um clique curto.", voice::click));
}

} // namespace ltsb::host
