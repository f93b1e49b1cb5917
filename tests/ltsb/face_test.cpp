// The C++ face over the process's `ltsb` module. Recording entries take the host library's
// places before `ltsb` first loads, so no terminal or voice is touched.
#include "fake_host.hpp"
#include "ltsb/host/host.hpp"
#include "ltsb/ltsb.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace ltsb {
namespace {

// Exercises the free face functions, which reach the process-wide module() rather than a module a
// test builds. fake() is one FakeHost living for the whole test program. loaded() copies its
// recording entries into host::host_module() once, before calling module(), so the module wraps
// the fakes. Because the fake and the module are shared by every test here, each case clears
// recorded calls before acting. AReplacedEntryIsWhatRuns puts back the entry it swapped out.
testing::FakeHost& fake() {
    static testing::FakeHost host;
    return host;
}

// The static's initializer runs only on the first call, so the entries are installed once however
// many tests call this. The install comes before module() so the first load sees the fakes.
ModuleObject& loaded() {
    static const bool installed = [] {
        fake().install_into(host::host_module());
        return true;
    }();
    (void)installed;
    return module();
}

// One expected host call, by entry name and positional arguments; named arguments are not compared
// here.
struct Expected {
    std::string entry;
    std::vector<Value> positional;
};

TEST(Face, CallsTheEntryOfTheSameNameAndConvertsItsResult) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::vector<Value>>> scripts;
        std::function<Value()> act;
        std::vector<Expected> calls;
        Value result;
    };
    // Worked rows: clrscr reaches the clrScr entry, and sintWriteln(5) sends "5".
    // ltsbLeTecla(false) reads twice with readKey because the first byte is NUL, and joins both
    // bytes. ltsbExecutaScript("s.lts") sends the file name followed by "", null, 1 and "".
    const Case cases[] = {
        {"sintInic",
         {{"sintInic", {true}}},
         [] { return sintInic(0, ""); },
         {{"sintInic", {0, ""}}},
         true},
        {"sintWriteln with a text",
         {},
         [] { return sintWriteln("Olá"); },
         {{"sintWriteln", {"Olá"}}},
         {}},
        {"sintWriteln with nothing", {}, [] { return sintWriteln(); }, {{"sintWriteln", {""}}}, {}},
        {"sintWriteln with a number",
         {},
         [] { return sintWriteln(5); },
         {{"sintWriteln", {"5"}}},
         {}},
        {"sintWrite", {}, [] { return sintWrite(2.5); }, {{"sintWrite", {"2.5"}}}, {}},
        {"write", {}, [] { return write(true); }, {{"write", {"True"}}}, {}},
        {"writeln", {}, [] { return writeln(); }, {{"writeln", {""}}}, {}},
        {"sintFim", {}, [] { return sintFim(); }, {{"sintFim", {}}}, {}},
        {"sintPara", {}, [] { return sintPara(); }, {{"sintPara", {}}}, {}},
        {"sintBip", {}, [] { return sintBip(); }, {{"sintBip", {}}}, {}},
        {"sintClek", {}, [] { return sintClek(); }, {{"sintClek", {}}}, {}},
        {"clrScr", {}, [] { return clrScr(); }, {{"clrScr", {}}}, {}},
        {"clrscr is clrScr", {}, [] { return clrscr(); }, {{"clrScr", {}}}, {}},
        {"sintReadln gives the line",
         {{"sintReadln", {"Olá"}}},
         [] { return Value{sintReadln()}; },
         {{"sintReadln", {}}},
         "Olá"},
        {"readKey gives the byte",
         {{"readKey", {Bytes{std::string(1, '\0')}}}},
         [] { return Value{Bytes{readKey()}}; },
         {{"readKey", {}}},
         Bytes{std::string(1, '\0')}},
        {"sintReadKey gives the byte",
         {{"sintReadKey", {Bytes{"\r"}}}},
         [] { return Value{Bytes{sintReadKey()}}; },
         {{"sintReadKey", {}}},
         Bytes{"\r"}},
        {"ltsbLeTecla silent joins the key",
         {{"readKey", {Bytes{std::string(1, '\0')}, Bytes{"P"}}}},
         [] { return Value{Bytes{ltsbLeTecla(false)}}; },
         {{"readKey", {}}, {"readKey", {}}},
         Bytes{std::string(1, '\0') + "P"}},
        {"ltsbLeTecla speaks by default",
         {{"sintReadKey", {Bytes{"a"}}}},
         [] { return Value{Bytes{ltsbLeTecla()}}; },
         {{"sintReadKey", {}}},
         Bytes{"a"}},
        {"ltsbExecutaScript",
         {{"executaScript", {3}}},
         [] { return ltsbExecutaScript("s.lts"); },
         {{"executaScript", {"s.lts", "", {}, 1, ""}}},
         3},
    };
    loaded();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Scripted queues are never cleared between cases. Each case scripts exactly the results
        // its own calls consume, so nothing leaks into the next.
        fake().clear_calls();
        for (const auto& [entry, results] : c.scripts)
            fake().script(entry, results);

        // Results such as readKey's bytes are rewrapped as Value by the act lambda so they compare
        // with `result`.
        EXPECT_EQ(c.act(), c.result);
        ASSERT_EQ(fake().calls().size(), c.calls.size());
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(fake().calls()[i].name, c.calls[i].entry);
            EXPECT_EQ(fake().calls()[i].args.positional, c.calls[i].positional);
        }
    }
}

// loaded() has been called by earlier tests too; one level of `wrapped` above a null shows the
// host entry was wrapped only once.
TEST(Face, ModuleLoadsOnceAndWrapsOnce) {
    ModuleObject& first = loaded();
    EXPECT_EQ(&module(), &first);
    EXPECT_EQ(first.name(), "ltsb");
    const FunctionPtr wrapper = host::host_module().get("sintWriteln").function();
    ASSERT_NE(wrapper->wrapped, nullptr);
    EXPECT_EQ(wrapper->wrapped->wrapped, nullptr);
    EXPECT_EQ(first.get("sintWriteln"), Value{wrapper});
}

// The face looks the entry up by name at call time, so a function set on the module replaces the
// host call.
TEST(Face, AReplacedEntryIsWhatRuns) {
    ModuleObject& self = loaded();
    const Value original = self.get("sintBip");
    int calls = 0;
    self.set("sintBip", make_function("sintBip", "", "teste", [&calls](const Args&) {
                 ++calls;
                 return Value{"substituto"};
             }));
    // Cleared so any call still reaching the host entry would show up below.
    fake().clear_calls();

    EXPECT_EQ(sintBip(), Value{"substituto"});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fake().calls().empty());
    // Restored because the module outlives this test and other tests expect the wrapper.
    self.set("sintBip", original);
}

} // namespace
} // namespace ltsb
