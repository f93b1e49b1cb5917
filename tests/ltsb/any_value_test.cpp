// The four text outputs after loading: any value in, exactly one text to the host, its result out.
#include "fake_host.hpp"
#include "ltsb/ltsb.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace ltsb {
namespace {

using testing::FakeHost;

constexpr const char* outputs[] = {"sintWrite", "sintWriteln", "write", "writeln"};

Args named(std::string name, Value v) {
    Args a;
    a.named.emplace_back(std::move(name), std::move(v));
    return a;
}

struct Case {
    const char* label;
    Args args;
    std::optional<Value> received; // what the host entry gets; nullopt: refused, host not called
    Value result;                  // what the host entry gives back
};

std::vector<Case> cases() {
    Args positional_and_named = named("valor", "b");
    positional_and_named.positional.push_back("a");
    const Value derived = Text{"olá", "Marcado"};
    return {
        {"nothing", {}, Value{""}, {}},
        {"null", {Value{}}, Value{""}, 7},
        {"null by name", named("valor", {}), Value{""}, {}},
        {"text", {"Bem-vindo!"}, Value{"Bem-vindo!"}, "ok"},
        {"text by name", named("valor", "oi"), Value{"oi"}, {}},
        {"empty text", {""}, Value{""}, {}},
        {"whole number", {5}, Value{"5"}, true},
        {"real number", {2.5}, Value{"2.5"}, {}},
        {"truth value", {true}, Value{"True"}, {}},
        {"byte string ENTER", {Bytes{"\r"}}, Value{"b'\\r'"}, Bytes{"x"}},
        {"list", {List{1, "a", Bytes{"x"}}}, Value{"[1, 'a', b'x']"}, {}},
        {"derived text keeps its kind", {derived}, derived, {}},
        {"two values", {"a", "b"}, std::nullopt, {}},
        {"a value by position and by name", positional_and_named, std::nullopt, {}},
        {"another name", named("texto", "a"), std::nullopt, {}},
    };
}

TEST(AnyValueOutput, EveryOutputGivesTheHostExactlyOneText) {
    for (const char* output : outputs) {
        for (const auto& c : cases()) {
            SCOPED_TRACE(std::string(output) + ": " + c.label);
            FakeHost fake;
            ModuleObject self("ltsb");
            load(fake.module(), self);
            fake.script(output, {c.result});

            // Read from the host itself: the replacement is seen by every user of it.
            if (!c.received) {
                EXPECT_THROW(fake.module().call(output, c.args), TypeError);
                EXPECT_TRUE(fake.calls().empty());
                continue;
            }
            const Value got = fake.module().call(output, c.args);
            ASSERT_EQ(fake.calls().size(), 1u);
            const auto& call = fake.calls().front();
            EXPECT_EQ(call.name, output);
            ASSERT_EQ(call.args.positional.size(), 1u);
            EXPECT_TRUE(call.args.named.empty());
            EXPECT_EQ(call.args.positional.front(), *c.received);
            EXPECT_EQ(got, c.result);
        }
    }
}

TEST(AnyValueOutput, HostErrorReachesTheCallerUnchanged) {
    FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);
    fake.fail("sintWriteln");
    EXPECT_THROW(self.call("sintWriteln", {"oi"}), testing::HostFailure);
}

TEST(AnyValueOutput, WrapperBearsTheHostEntrysNameAndDescription) {
    FakeHost fake;
    std::vector<FunctionPtr> originals;
    for (const char* output : outputs)
        originals.push_back(fake.module().get(output).function());
    ModuleObject self("ltsb");
    load(fake.module(), self);

    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const std::string output = outputs[i];
        SCOPED_TRACE(output);
        const FunctionPtr wrapper = fake.module().get(output).function();
        EXPECT_NE(wrapper, originals[i]);
        EXPECT_EQ(wrapper->name, output);
        EXPECT_EQ(wrapper->description, FakeHost::description_of(output));
        EXPECT_EQ(wrapper->module, "_ltsb");
        EXPECT_EQ(wrapper->wrapped, originals[i]);
        EXPECT_EQ(self.get(output), fake.module().get(output));
    }
}

} // namespace
} // namespace ltsb
