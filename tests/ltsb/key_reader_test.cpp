// The whole-key reader over scripted host key readers.
#include "fake_host.hpp"
#include "ltsb/ltsb.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace ltsb {
namespace {

using testing::FakeHost;

// A lone NUL byte marks an extended key whose code arrives in a second read.
const std::string prefix(1, '\0');

// The speak flag, given either by position or under the name "falar".
Args falar(Value v, bool by_name) {
    if (!by_name) return {std::move(v)};
    Args a;
    a.named.emplace_back("falar", std::move(v));
    return a;
}

// An empty equals_name skips the key-name comparison.
struct Case {
    const char* label;
    Args args;
    std::vector<Value> spoken_reads; // what sintReadKey gives, in order
    std::vector<Value> silent_reads; // what readKey gives, in order
    std::optional<Value> result;     // nullopt: refused before any read
    std::vector<std::string> reads;  // the host readers called, in order
    const char* equals_name = "";    // a key-code name the result must equal
};

// By default the reader speaks, reading with sintReadKey; a false-like flag (false or 0) reads
// with readKey. Only a first read that is exactly the NUL prefix triggers a second, silent readKey
// read, which is appended as is. So "two bytes at once" and an empty read return after one read,
// and prefix-then-prefix stops at two reads. Two flags or the name "falando" are refused with no
// read at all.
std::vector<Case> cases() {
    const Value up = Bytes{prefix + "H"};
    return {
        {"plain key, spoken", {}, {Bytes{"a"}}, {Bytes{"z"}}, Bytes{"a"}, {"sintReadKey"}},
        {"Enter", {}, {Bytes{"\r"}}, {}, Bytes{"\r"}, {"sintReadKey"}, "ENTER"},
        {"Escape, silent",
         falar(false, false),
         {},
         {Bytes{"\x1b"}},
         Bytes{"\x1b"},
         {"readKey"},
         "ESC"},
        {"Up, spoken: only the first read speaks",
         {},
         {Bytes{prefix}},
         {Bytes{"H"}},
         up,
         {"sintReadKey", "readKey"},
         "CIMA"},
        {"Up, silent by name",
         falar(false, true),
         {},
         {Bytes{prefix}, Bytes{"H"}},
         up,
         {"readKey", "readKey"},
         "CIMA"},
        {"a false-like flag reads silently",
         falar(0, false),
         {},
         {Bytes{"\t"}},
         Bytes{"\t"},
         {"readKey"},
         "TAB"},
        {"two bytes at once", {}, {up}, {Bytes{"x"}}, up, {"sintReadKey"}},
        {"empty read", {}, {Bytes{""}}, {Bytes{"x"}}, Bytes{""}, {"sintReadKey"}},
        {"prefix then prefix: no third read",
         falar(false, false),
         {},
         {Bytes{prefix}, Bytes{prefix}, Bytes{"H"}},
         Bytes{prefix + prefix},
         {"readKey", "readKey"}},
        {"two flags", {true, false}, {}, {}, std::nullopt, {}},
        {"another name",
         [] {
             Args a;
             a.named.emplace_back("falando", true);
             return a;
         }(),
         {},
         {},
         std::nullopt,
         {}},
    };
}

TEST(KeyReader, JoinsExtendedKeysAndSpeaksOnlyTheFirstRead) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.label);
        // A fresh host per case, so scripted queues and recorded calls start empty.
        FakeHost fake;
        ModuleObject self("ltsb");
        load(fake.module(), self);
        // Both readers are scripted in most cases; the unused one, like "z" in the first case,
        // must stay unread, which `reads` checks.
        fake.script("sintReadKey", c.spoken_reads);
        fake.script("readKey", c.silent_reads);

        if (!c.result) {
            EXPECT_THROW(self.call("ltsbLeTecla", c.args), TypeError);
        } else {
            const Value got = self.call("ltsbLeTecla", c.args);
            EXPECT_EQ(got, *c.result);
            if (*c.equals_name) {
                EXPECT_EQ(got, self.get(c.equals_name));
            }
        }
        // Also checked for refused cases, where `reads` is empty.
        EXPECT_EQ(fake.call_names(), c.reads);
        // The reader never forwards the flag or anything else to the host readers.
        for (const auto& call : fake.calls()) {
            EXPECT_TRUE(call.args.positional.empty());
            EXPECT_TRUE(call.args.named.empty());
        }
    }
}

// The spoken first read yields the prefix, so a second readKey read is attempted; its HostFailure
// must reach the caller.
TEST(KeyReader, AFailedSecondReadReachesTheCaller) {
    FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);
    fake.script("sintReadKey", {Bytes{prefix}});
    fake.fail("readKey");
    EXPECT_THROW(self.call("ltsbLeTecla"), testing::HostFailure);
}

} // namespace
} // namespace ltsb
