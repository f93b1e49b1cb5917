// The one-call script runner over a scripted executaScript.
#include "fake_host.hpp"
#include "ltsb/ltsb.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace ltsb {
namespace {

TEST(ScriptRunner, PassesFiveArgumentsAndGivesBackTheResult) {
    // A function value passed through as the script's external routine; its body is never run.
    const Value routine = make_function("aviso", "", "app", [](const Args&) { return Value{}; });
    // Builds Args that hold only named arguments, kept in the order given.
    const auto named = [](std::vector<std::pair<std::string, Value>> pairs) {
        Args a;
        a.named = std::move(pairs);
        return a;
    };
    struct Case {
        const char* label;
        Args args;
        std::optional<std::vector<Value>> passed; // nullopt: refused, executaScript not called
        Value result;
    };
    // A file name and an optional routine, given by position or by the names "nomeArq" and
    // "funcao_externa", become five positional arguments to executaScript. They are the name, an
    // empty string, the routine or an empty Value, 1, and an empty string. No name, or three
    // values, throws TypeError before executaScript is reached.
    const Case cases[] = {
        {"a file name alone", {"teste.lts"}, {{"teste.lts", "", {}, 1, ""}}, 0},
        {"with a routine", {"teste.lts", routine}, {{"teste.lts", "", routine, 1, ""}}, {}},
        {"both by name",
         named({{"funcao_externa", routine}, {"nomeArq", "a.lts"}}),
         {{"a.lts", "", routine, 1, ""}},
         "feito"},
        {"a name that is not text passes unchanged",
         {Bytes{"b.lts"}},
         {{Bytes{"b.lts"}, "", {}, 1, ""}},
         {}},
        {"no file name", {}, std::nullopt, {}},
        {"three values", {"a", routine, 1}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testing::FakeHost fake;
        ModuleObject self("ltsb");
        load(fake.module(), self);
        // The host's executaScript returns c.result for its one expected call.
        fake.script("executaScript", {c.result});

        if (!c.passed) {
            EXPECT_THROW(self.call("ltsbExecutaScript", c.args), TypeError);
            EXPECT_TRUE(fake.calls().empty());
            continue;
        }
        EXPECT_EQ(self.call("ltsbExecutaScript", c.args), c.result);
        ASSERT_EQ(fake.calls().size(), 1u);
        EXPECT_EQ(fake.calls()[0].name, "executaScript");
        EXPECT_EQ(fake.calls()[0].args.positional, *c.passed);
        // Named arguments are turned into positional ones, so none reach the host.
        EXPECT_TRUE(fake.calls()[0].args.named.empty());
    }
}

} // namespace
} // namespace ltsb
