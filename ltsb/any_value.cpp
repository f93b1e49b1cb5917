#include "ltsb/any_value.hpp"

#include "ltsb/arguments.hpp"

#include <utility>

namespace ltsb {

Value spoken_text(const Value& valor) {
    // Null is tested first so that it is never spoken as its text form "None".
    if (valor.is_null()) return Value{""};
    // A derived text keeps its kind: the receiver may care which kind it was given.
    if (valor.is_text()) return valor;
    return Value{to_text(valor)};
}

FunctionPtr make_any_value_wrapper(FunctionPtr held, std::string host_library) {
    auto call = [held](const Args& args) {
        // Bad arguments are refused here, so nothing is spoken for them.
        const auto bound = bind_arguments(held->name, {{"valor", Value{}}}, args);
        return held->call(Args{spoken_text(bound[0])});
    };
    return make_function(held->name, held->description, std::move(host_library), std::move(call),
                         held);
}

} // namespace ltsb
