// The terminal entries of the `_ltsb` module object: what they are and how they refuse bad
// arguments. (What they do with real input and output: session_test.cpp, terminal_test.cpp.)

#include "driver.hpp"
#include "ltsb/host/host.hpp"

#include <gtest/gtest.h>

namespace {

using ltsb::Args;
using ltsb::Value;

ltsb::ModuleObject& host() {
    return ltsb::host::host_module();
}

// Each console entry must be a function object whose own name matches its key and whose module is
// _ltsb, with a description.
TEST(ConsoleEntries, AreFunctionsOfTheHostModule) {
    for (const char* name :
         {"write", "writeln", "sintReadln", "readKey", "sintReadKey", "executaScript", "clrScr"}) {
        SCOPED_TRACE(name);
        const auto& f = host().get(name).function();
        EXPECT_EQ(f->name, name);
        EXPECT_EQ(f->module, "_ltsb");
        EXPECT_FALSE(f->description.empty());
    }
}

TEST(ConsoleEntries, RefuseWrongArguments) {
    // A do-nothing function, for the argument place that takes a function.
    const auto fn = ltsb::make_function("f", "", "", [](const Args&) -> Value { return {}; });
    Args named;
    named.named.emplace_back("valor", Value("x"));
    // Each case is an entry, its arguments and the exact TypeError message; as the cases show,
    // arguments are counted from 1, and executaScript takes one to five: str, str, function or
    // None, int, str.
    const std::vector<std::tuple<const char*, Args, const char*>> cases = {
        {"write", Args{}, "write() takes exactly 1 argument (0 given)"},
        {"write", Args{"a", "b"}, "write() takes exactly 1 argument (2 given)"},
        {"write", Args{5}, "write() argument 1 must be str, not int"},
        {"writeln", Args{nullptr}, "writeln() argument 1 must be str, not None"},
        {"writeln", named, "writeln() got an unexpected keyword argument 'valor'"},
        {"readKey", Args{1}, "readKey() takes exactly 0 arguments (1 given)"},
        {"sintReadKey", Args{""}, "sintReadKey() takes exactly 0 arguments (1 given)"},
        {"sintReadln", Args{""}, "sintReadln() takes exactly 0 arguments (1 given)"},
        {"clrScr", Args{""}, "clrScr() takes exactly 0 arguments (1 given)"},
        {"executaScript", Args{}, "executaScript() takes at least 1 argument (0 given)"},
        {"executaScript", Args{"a", "", nullptr, 1, "", 6},
         "executaScript() takes at most 5 arguments (6 given)"},
        {"executaScript", Args{ltsb::Bytes{"a"}},
         "executaScript() argument 1 must be str, not bytes"},
        {"executaScript", Args{"a", 2}, "executaScript() argument 2 must be str, not int"},
        {"executaScript", Args{"a", "", "f"},
         "executaScript() argument 3 must be function or None, not str"},
        {"executaScript", Args{"a", "", fn, "1"},
         "executaScript() argument 4 must be int, not str"},
        {"executaScript", Args{"a", "", fn, 1, 0},
         "executaScript() argument 5 must be str, not int"},
    };
    for (const auto& [entry, args, message] : cases) {
        SCOPED_TRACE(message);
        try {
            host().call(entry, args);
            ADD_FAILURE() << "accepted";
        } catch (const ltsb::TypeError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(ConsoleEntries, ScriptRunnerReturnsTheStatusAndCallsTheRoutineOnceWithIt) {
    const host_console_test::TempDir dir;
    // An executable shell script whose exit status, 7, is what executaScript must return.
    const auto script = dir.file("s.sh", "#!/bin/sh\nexit 7\n", true);
    std::vector<Value> calls;
    // The routine records the first argument it gets; its own result does not change what
    // executaScript returns.
    const auto routine = ltsb::make_function("f", "", "", [&](const Args& a) -> Value {
        calls.push_back(a.positional.at(0));
        return "ignored";
    });
    EXPECT_EQ(host().call("executaScript", {script.string(), "", routine, 1, ""}), Value(7));
    EXPECT_EQ(calls, std::vector<Value>{Value(7)});
    // With None, or with no routine at all, the status is still returned and nothing is called, so
    // the count below stays at one.
    EXPECT_EQ(host().call("executaScript", {script.string(), "", nullptr, 1, ""}), Value(7));
    EXPECT_EQ(host().call("executaScript", {script.string()}), Value(7));
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
