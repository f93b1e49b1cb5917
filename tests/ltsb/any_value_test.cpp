// The four text outputs after loading: any value in, exactly one text to the host, its result out.
#include "fake_host.hpp"
#include "ltsb/ltsb.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace ltsb {
namespace {

using testing::FakeHost;

// Each case below runs through each of the four outputs with a fresh FakeHost and module, so calls
// recorded in one case never count in another. After load(), the host module holds wrappers. A
// wrapper takes at most one value, by position or under the name "valor", and calls the host entry
// of the same name with exactly one positional text. It hands the entry's result back untouched.
// The second test pins the text forms that to_text produces, and the last two check that host
// errors pass through and how the wrapper is labelled.
constexpr const char* outputs[] = {"sintWrite", "sintWriteln", "write", "writeln"};

// Args holding a single named argument and no positional ones; used both for the accepted name
// "valor" and for a refused one.
Args named(std::string name, Value v) {
    Args a;
    a.named.emplace_back(std::move(name), std::move(v));
    return a;
}

// `received` and `result` differ on purpose: in "null", the host gets "" but the caller gets the
// scripted 7. This shows the result is not turned into text.
struct Case {
    const char* label;
    Args args;
    std::optional<Value> received; // what the host entry gets; nullopt: refused, host not called
    Value result;                  // what the host entry gives back
};

// Rebuilt on every call, so each output gets its own Args. Null becomes the empty text, true
// becomes "True", bytes and lists take their quoted form, and a derived Text reaches the host as
// that same value. "positional_and_named" carries "a" by position and "b" as "valor", so it counts
// as two values.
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
            // The entry answers with c.result once; a second call would give null.
            fake.script(output, {c.result});

            // Read from the host itself: the replacement is seen by every user of it.
            if (!c.received) {
                // No recorded call means the argument check happens before the host entry is
                // reached.
                EXPECT_THROW(fake.module().call(output, c.args), TypeError);
                EXPECT_TRUE(fake.calls().empty());
                continue;
            }
            const Value got = fake.module().call(output, c.args);
            ASSERT_EQ(fake.calls().size(), 1u);
            const auto& call = fake.calls().front();
            EXPECT_EQ(call.name, output);
            // One positional and no named argument, even in the "by name" cases: the wrapper moves
            // "valor" into position.
            ASSERT_EQ(call.args.positional.size(), 1u);
            EXPECT_TRUE(call.args.named.empty());
            EXPECT_EQ(call.args.positional.front(), *c.received);
            EXPECT_EQ(got, c.result);
        }
    }
}

// The text forms that reach the host: reals and texts inside lists as the original environment
// writes them.
TEST(TextForm, RealsAndListsAsTheOriginalEnvironmentWritesThem) {
    // Covers the rules these cases show. Reals below 1e16 are written in fixed form ending in
    // ".0", e.g. 1e15 as "1000000000000000.0", while 1e16 becomes "1e+16". At the small end,
    // 0.0001 stays fixed while 0.00001 becomes "1e-05". Texts in lists use single quotes unless
    // they hold a single quote and no double, and control characters, including C1 ones such as
    // U+009B, are escaped as \x.. while letters like "ã" stay.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<Value, std::string>> cases = {
        {10.0, "10.0"},
        {100.0, "100.0"},
        {1500.0, "1500.0"},
        {-2.0, "-2.0"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000015, "1.5e-05"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {1e300, "1e+300"},
        {5e-324, "5e-324"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
        {List{10.0, 1e16, 0.5}, "[10.0, 1e+16, 0.5]"},
        {List{"a\x01"
              "b\x1b[31m"},
         R"(['a\x01b\x1b[31m'])"},
        {List{"linha\nnova\tcom\\barra\r"}, R"(['linha\nnova\tcom\\barra\r'])"},
        {List{"\x7f"}, R"(['\x7f'])"},
        {List{"\xc2\x9b"
              "2J"},
         R"(['\x9b2J'])"}, // U+009B, a C1 control
        {List{"olá, ação, Ā"}, "['olá, ação, Ā']"},
        {List{"it's"}, R"(["it's"])"},
        {List{"'\""}, R"(['\'"'])"},
        {List{Bytes{std::string("\x00\x7f", 2)}}, R"([b'\x00\x7f'])"},
        {List{List{"\x1b"}}, R"([['\x1b']])"},
    };
    // The expected text is the trace label, so a failing row names itself.
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(to_text(value), text);
    }
}

// fail() makes the entry throw after recording the call. Calling through `self` reaches the same
// wrapper that the host module holds.
TEST(AnyValueOutput, HostErrorReachesTheCallerUnchanged) {
    FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);
    fake.fail("sintWriteln");
    EXPECT_THROW(self.call("sintWriteln", {"oi"}), testing::HostFailure);
}

// The originals are taken before load(), because load() puts the wrappers in their places in the
// host module.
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
        // The host module's own name, not "ltsb".
        EXPECT_EQ(wrapper->module, "_ltsb");
        EXPECT_EQ(wrapper->wrapped, originals[i]);
        // The ltsb module and the host module hold the very same wrapper value.
        EXPECT_EQ(self.get(output), fake.module().get(output));
    }
}

} // namespace
} // namespace ltsb
