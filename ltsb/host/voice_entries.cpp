// The voice side of `_ltsb`: sintInic, sintFim, sintWrite, sintWriteln, sintPara, sintBip,
// sintClek. Each checks its arguments as the original environment's built-ins did, and writes
// its transcript line only once it has succeeded.

#include "ltsb/host/host.hpp"
#include "ltsb/host/transcript.hpp"
#include "ltsb/host/voice.hpp"
#include "ltsb/host/voice_drain.hpp"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace ltsb::host {
namespace {

constexpr const char* module_name = "_ltsb";

std::string count_text(std::size_t n) {
    switch (n) {
    case 0:
        return "no arguments";
    case 1:
        return "exactly one argument";
    default:
        return "exactly " + std::to_string(n) + " arguments";
    }
}

void expect_count(std::string_view name, const Args& args, std::size_t n) {
    if (!args.named.empty()) throw TypeError(std::string(name) + "() takes no keyword arguments");
    if (args.positional.size() != n)
        throw TypeError(std::string(name) + "() takes " + count_text(n) + " (" +
                        std::to_string(args.positional.size()) + " given)");
}

// `position` names the argument in the message when the entry takes more than one.
const std::string& text_argument(std::string_view name, const Value& v,
                                 std::string_view position = "") {
    if (!v.is_text())
        throw TypeError(std::string(name) + "() argument " + std::string(position) +
                        (position.empty() ? "" : " ") + "must be str, not " + v.kind_name());
    return v.text().value;
}

void write_out(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        const int error = errno;
        std::clearerr(stdout);
        throw std::system_error(error, std::generic_category(), "standard output");
    }
}

// sintInic(0, ""): both values are accepted and select nothing; there is one voice.
Value sint_inic(const Args& args) {
    expect_count("sintInic", args, 2);
    if (!std::holds_alternative<std::int64_t>(args.positional[0].storage()))
        throw TypeError("sintInic() argument 1 must be int, not " + args.positional[0].kind_name());
    text_argument("sintInic", args.positional[1], "2");
    voice::start();
    transcript::record("sintInic");
    return nullptr;
}

// The last words are let out before the voice goes: on the way out, the goodbye spoken just
// before this call is the last thing the user hears.
Value sint_fim(const Args& args) {
    expect_count("sintFim", args, 0);
    voice::finish_speech();
    voice::stop();
    transcript::record("sintFim");
    return nullptr;
}

Value speak_out(std::string_view name, const Args& args, std::string_view line_end) {
    expect_count(name, args, 1);
    const std::string& text = text_argument(name, args.positional[0]);
    write_out(std::string(text).append(line_end));
    voice::speak(text);
    transcript::record(name, {.text = text, .key = std::nullopt});
    return nullptr;
}

// An entry that takes nothing and runs `act`.
template <class Act> FunctionPtr plain_entry(const char* name, const char* description, Act act) {
    return make_function(name, description, module_name, [name, act](const Args& args) {
        expect_count(name, args, 0);
        act();
        transcript::record(name);
        return Value{};
    });
}

} // namespace

void register_voice_entries(ModuleObject& m) {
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
    m.set("sintPara", plain_entry("sintPara", "Interrompe a fala.", voice::silence));
    m.set("sintBip", plain_entry("sintBip", "Toca um bipe curto.", voice::beep));
    m.set("sintClek", plain_entry("sintClek", "Toca um clique curto.", voice::click));
}

} // namespace ltsb::host
