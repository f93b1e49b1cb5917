// Loading over a host module object: what each side offers afterwards, and how loading fails.
#include "fake_host.hpp"
#include "ltsb/ltsb.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace ltsb {
namespace {

using testing::FakeHost;

constexpr const char* text_outputs[] = {"sintWrite", "sintWriteln", "write", "writeln"};

// True when the host's entry for `name` is a function that now holds a wrapped inner function. The
// entry must exist and be a function, since get(name).function() is dereferenced without a check.
bool is_wrapped(const ModuleObject& host, const std::string& name) {
    return host.get(name).function()->wrapped != nullptr;
}

TEST(Loading, EachNameIsReadWhereItBelongs) {
    FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);

    struct Where {
        const char* name;
        bool in_host;
        bool in_ltsb;
    };
    // Each row says whether the name is on the host and on the ltsb module after loading.
    // Host-only underscore names stay where they are, and the reader and key constants are put on
    // the host too. Colors, the runner and the lowercase alias exist only in ltsb, and underscore
    // names never reach ltsb.
    const Where table[] = {
        {"sintWriteln", true, true},
        {"readKey", true, true},
        {"executaScript", true, true},
        {"clrScr", true, true},
        {"ltsbLeTecla", true, true},
        {"ENTER", true, true},
        {"CONTROL_F12", true, true},
        {"TAB", true, true},
        {"BLACK", false, true},
        {"WHITE", false, true},
        {"ltsbExecutaScript", false, true},
        {"clrscr", false, true},
        {"_interno", true, false},
        {"_ltsb", false, false},
        {"_qualquer_valor", false, false},
        {"_cria_efes", false, false},
        {"chr", false, false},
    };
    for (const auto& w : table) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(fake.module().contains(w.name), w.in_host);
        EXPECT_EQ(self.contains(w.name), w.in_ltsb);
    }
    // Beyond the table, no name that starts with an underscore reaches the ltsb module at all.
    const auto names = self.names();
    EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                             [](const std::string& n) { return n.starts_with('_'); }));
}

TEST(Loading, PassedOnNamesAreTheHostsOwnEntries) {
    FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);

    for (const auto& name : fake.module().names()) {
        // Underscore names are skipped because they are not passed on, as the previous test shows.
        if (name.starts_with('_')) continue;
        SCOPED_TRACE(name);
        // The value must equal the host's own entry, not merely share a name with it.
        EXPECT_EQ(self.get(name), fake.module().get(name));
    }
    EXPECT_EQ(self.get("clrscr"), fake.module().get("clrScr"));
}

TEST(Loading, PublicHostEntriesWinOverOwnNamesButNotOverTheAlias) {
    FakeHost fake;
    // These entries are added before loading and clash with an ltsb color, the runner and the
    // alias.
    for (const char* name : {"BROWN", "ltsbExecutaScript", "clrscr"})
        fake.add_entry(name);
    const Value host_clrscr = fake.module().get("clrscr");
    ModuleObject self("ltsb");
    load(fake.module(), self);

    // A public host entry replaces ltsb's own value of the same name.
    EXPECT_EQ(self.get("BROWN"), fake.module().get("BROWN"));
    EXPECT_EQ(self.get("ltsbExecutaScript"), fake.module().get("ltsbExecutaScript"));
    // The alias still points at the host's clrScr even though the host has its own "clrscr", and
    // that host entry is left unchanged.
    EXPECT_EQ(self.get("clrscr"), fake.module().get("clrScr"));
    EXPECT_EQ(fake.module().get("clrscr"), host_clrscr);
    // Colors the host does not shadow keep ltsb's values; YELLOW is 14.
    EXPECT_EQ(self.get("YELLOW"), Value{14});
}

TEST(Loading, OwnRoutinesDescribeThemselves) {
    FakeHost fake;
    ModuleObject self("ltsb");
    load(fake.module(), self);

    // Both routines are named after their ltsb names. The reader has an empty description, and the
    // runner carries a Portuguese docstring.
    const auto& reader = *self.get("ltsbLeTecla").function();
    EXPECT_EQ(reader.name, "ltsbLeTecla");
    EXPECT_EQ(reader.description, "");
    const auto& runner = *self.get("ltsbExecutaScript").function();
    EXPECT_EQ(runner.name, "ltsbExecutaScript");
    EXPECT_EQ(runner.description, "Interface simplificada para executar um script.");
}

TEST(Loading, KeyNamesFollowTheReaderOnTheHostInTheirOrder) {
    FakeHost fake;
    const auto before = fake.module().names();
    ModuleObject self("ltsb");
    load(fake.module(), self);

    const std::vector<std::string> added = {
        "ltsbLeTecla", "ENTER",       "F1",          "F2",         "F3",         "F4",
        "F5",          "F6",          "F7",          "F8",         "F9",         "F10",
        "F11",         "F12",         "ALT_F1",      "CONTROL_F1", "CONTROL_F2", "CONTROL_F3",
        "CONTROL_F4",  "CONTROL_F5",  "CONTROL_F6",  "CONTROL_F7", "CONTROL_F8", "CONTROL_F9",
        "CONTROL_F10", "CONTROL_F11", "CONTROL_F12", "INSERT",     "DELETE",     "HOME",
        "END",         "PAGEUP",      "PAGEDOWN",    "CIMA",       "BAIXO",      "ESQUERDA",
        "DIREITA",     "BACKSPACE",   "ESC",         "TAB"};
    // Loading appends to the host without changing what is already there. The host's names come
    // back in their old order, followed by the reader and then the key constants in exactly this
    // order.
    auto expected = before;
    expected.insert(expected.end(), added.begin(), added.end());
    EXPECT_EQ(fake.module().names(), expected);
}

TEST(Loading, FailuresStopWhereTheMissingEntryIsNeeded) {
    struct Case {
        const char* missing;
        std::vector<std::string> wrapped_before_failure;
    };
    // Each case removes one library entry and lists the text outputs wrapped before loading gave
    // up. A missing sintWrite fails before any output is wrapped. A missing writeln fails after
    // the first three are wrapped, and a missing clrScr fails only after all four.
    const Case cases[] = {
        {"sintWrite", {}},
        {"writeln", {"sintWrite", "sintWriteln", "write"}},
        {"clrScr", {"sintWrite", "sintWriteln", "write", "writeln"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        auto names = FakeHost::library_entries();
        // The name is removed from the entry list before the host is built, so the host never has
        // it.
        std::erase(names, c.missing);
        FakeHost fake(names);
        ModuleObject self("ltsb");

        try {
            load(fake.module(), self);
            // Reaching this line means load did not throw, which fails the case.
            ADD_FAILURE() << "loading succeeded";
        } catch (const AttributeError& e) {
            // The AttributeError message must name the entry that is missing.
            EXPECT_NE(std::string(e.what()).find(c.missing), std::string::npos) << e.what();
        }
        for (const char* output : text_outputs) {
            // The removed output is not on the host, so it has nothing to check.
            if (!fake.module().contains(output)) continue;
            const bool expected = std::count(c.wrapped_before_failure.begin(),
                                             c.wrapped_before_failure.end(), output) > 0;
            EXPECT_EQ(is_wrapped(fake.module(), output), expected) << output;
        }
        // Only a missing clrScr lets every earlier step finish.
        const bool all_else_done = std::string(c.missing) == "clrScr";
        EXPECT_EQ(fake.module().contains("TAB"), all_else_done);
        EXPECT_EQ(self.contains("ltsbExecutaScript"), all_else_done);
        EXPECT_EQ(self.contains("sintWriteln"), all_else_done);
        // In every failing case the alias is absent, and no host routine was called while loading.
        EXPECT_FALSE(self.contains("clrscr"));
        EXPECT_TRUE(fake.calls().empty());
    }
}

} // namespace
} // namespace ltsb
