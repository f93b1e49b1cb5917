#include "ltsb/key_reader.hpp"

#include "ltsb/arguments.hpp"

#include <utility>

namespace ltsb {
namespace {

// A flag may be given as any value; emptiness and zero count as false, as callers expect.
bool truthy(const Value& v) {
    struct {
        bool operator()(std::monostate) const { return false; }
        bool operator()(const Text& t) const { return !t.value.empty(); }
        bool operator()(std::int64_t i) const { return i != 0; }
        bool operator()(double d) const { return d != 0.0; }
        bool operator()(bool b) const { return b; }
        bool operator()(const Bytes& b) const { return !b.value.empty(); }
        bool operator()(const List& l) const { return !l.empty(); }
        bool operator()(const FunctionPtr&) const { return true; }
    } test;
    return std::visit(test, v.storage());
}

bool is_prefix(const Value& v) {
    return v == Value{Bytes{std::string(1, '\0')}};
}

Value read_key(const ModuleObject& host, bool falar) {
    Value tecla = host.call(falar ? "sintReadKey" : "readKey");
    // Only the prefix alone announces a second byte; that byte is taken as it comes.
    if (is_prefix(tecla)) tecla = Bytes{tecla.bytes().value + host.call("readKey").bytes().value};
    return tecla;
}

} // namespace

FunctionPtr make_key_reader(const ModuleObject& host, std::string module) {
    auto call = [&host](const Args& args) {
        const auto bound = bind_arguments("ltsbLeTecla", {{"falar", Value{true}}}, args);
        return read_key(host, truthy(bound[0]));
    };
    return make_function("ltsbLeTecla", "", std::move(module), std::move(call));
}

} // namespace ltsb
