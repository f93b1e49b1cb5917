// The application's face of the `ltsb` table: each entry is looked up when called, so an entry
// replaced at run time is the one that runs.
#include "ltsb/ltsb.hpp"

#include <string_view>
#include <utility>

namespace ltsb {
namespace {

Value call(std::string_view name, const Args& args = {}) {
    return module().call(name, args);
}

std::string key_bytes(std::string_view name, Args args = {}) {
    return call(name, args).bytes().value;
}

} // namespace

Value sintInic(Value modo, Value arg) {
    return call("sintInic", {std::move(modo), std::move(arg)});
}
Value sintFim() {
    return call("sintFim");
}
Value sintWriteln(Value valor) {
    return call("sintWriteln", {std::move(valor)});
}
Value sintWrite(Value valor) {
    return call("sintWrite", {std::move(valor)});
}
Value write(Value valor) {
    return call("write", {std::move(valor)});
}
Value writeln(Value valor) {
    return call("writeln", {std::move(valor)});
}
Value sintPara() {
    return call("sintPara");
}
Value sintBip() {
    return call("sintBip");
}
Value sintClek() {
    return call("sintClek");
}
std::string sintReadln() {
    return call("sintReadln").text().value;
}
std::string readKey() {
    return key_bytes("readKey");
}
std::string sintReadKey() {
    return key_bytes("sintReadKey");
}
std::string ltsbLeTecla(bool falar) {
    return key_bytes("ltsbLeTecla", {falar});
}
Value ltsbExecutaScript(Value nomeArq, Value funcao_externa) {
    return call("ltsbExecutaScript", {std::move(nomeArq), std::move(funcao_externa)});
}
Value clrScr() {
    return call("clrScr");
}
Value clrscr() {
    return call("clrscr");
}

} // namespace ltsb
