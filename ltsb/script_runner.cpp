/*
 * Wraps the host's `executaScript` as `ltsbExecutaScript`, which binds its two arguments by name
 * or position and forwards them with fixed values around them.
 */
#include "ltsb/script_runner.hpp"

#include "ltsb/arguments.hpp"

#include <utility>

namespace ltsb {

FunctionPtr make_script_runner(const ModuleObject& host, std::string module) {
    auto call = [&host](const Args& args) {
        const auto bound = bind_arguments(
            "ltsbExecutaScript", {{"nomeArq", std::nullopt}, {"funcao_externa", Value{}}}, args);
        // bound[0] is nomeArq, listed without a default; bound[1] is funcao_externa, an empty
        // Value unless given.
        return host.call("executaScript", Args{bound[0], "", bound[1], 1, ""});
    };
    return make_function("ltsbExecutaScript", "Interface simplificada para executar um script.",
                         std::move(module), std::move(call));
}

} // namespace ltsb
