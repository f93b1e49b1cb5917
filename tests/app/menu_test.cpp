// The spoken menu, driven by scripts of raw key reads through a recording stand-in for the host.

#include "app/cria_menu.hpp"
#include "app/menu_step.hpp"

#include <deque>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using lirato::MenuIo;
using Events = std::vector<std::string>;

// run_menu returns the chosen option counted from 1, or 0 when Escape leaves; most cases use these
// three options.
const std::vector<std::string> OPCOES{"conversar", "descrever imagem", "ativar modo voz"};

// One raw read each; extended keys arrive as two reads, as the host gives them.
const std::string NUL(1, '\0');
const std::string ENTER = "\r";
const std::string ESC = "\x1b";

// Records every host call as an event: "say:<text>", "stop", "beep".
struct Recorder {
    std::deque<std::string> reads;
    Events events;

    // The four callables go in MenuIo's positional order: read one raw key, stop speech, beep,
    // speak a text.
    MenuIo io() {
        return MenuIo{
            [this] {
                // Throwing instead of waiting makes a run that reads past its script fail at once;
                // HostErrorEndsTheRunUnchanged relies on this very error.
                if (reads.empty()) throw std::runtime_error("script ran out of keys");
                std::string key = reads.front();
                reads.pop_front();
                return key;
            },
            [this] { events.push_back("stop"); },
            [this] { events.push_back("beep"); },
            [this](const std::string& text) { events.push_back("say:" + text); },
        };
    }
};

struct Case {
    const char* name;
    std::vector<std::string> menu;
    std::vector<std::string> reads;
    Events events; // after the first option, which every run speaks first
    int result;
};

// Each finished key first stops speech. Moves use the code after the prefix, the same codes as the
// named keys: P down, H up, G home, O end. A move past either end beeps and repeats the option;
// home or end on the option already there repeats without a beep; any other extended key, such as
// F11's 0x85, repeats. After a prefix the next read is always taken as the code, even CR, ESC or
// NUL, so none of them acts as Enter or Escape. Plain bytes, a joined "\0P" read and an empty read
// only stop.
const std::vector<Case> CASES{
    {"enter first", OPCOES, {ENTER}, {"stop"}, 1},
    {"escape first", OPCOES, {ESC}, {"stop"}, 0},
    {"down down enter",
     OPCOES,
     {NUL, "P", NUL, "P", ENTER},
     {"stop", "say:descrever imagem", "stop", "say:ativar modo voz", "stop"},
     3},
    {"down past the end beeps, stays",
     OPCOES,
     {NUL, "P", NUL, "P", NUL, "P", ENTER},
     {"stop", "say:descrever imagem", "stop", "say:ativar modo voz", "stop", "beep",
      "say:ativar modo voz", "stop"},
     3},
    {"up on the first beeps",
     OPCOES,
     {NUL, "H", ESC},
     {"stop", "beep", "say:conversar", "stop"},
     0},
    {"down then up",
     OPCOES,
     {NUL, "P", NUL, "H", ENTER},
     {"stop", "say:descrever imagem", "stop", "say:conversar", "stop"},
     1},
    {"end then home, no beep",
     OPCOES,
     {NUL, "O", NUL, "G", ENTER},
     {"stop", "say:ativar modo voz", "stop", "say:conversar", "stop"},
     1},
    {"home on first, end on last repeat",
     OPCOES,
     {NUL, "G", NUL, "O", NUL, "O", ENTER},
     {"stop", "say:conversar", "stop", "say:ativar modo voz", "stop", "say:ativar modo voz",
      "stop"},
     3},
    {"left and other extended keys repeat the option",
     OPCOES,
     {NUL, "P", NUL, "K", NUL, "M", NUL, "\x85", ENTER},
     {"stop", "say:descrever imagem", "stop", "say:descrever imagem", "stop",
      "say:descrever imagem", "stop", "say:descrever imagem", "stop"},
     2},
    {"prefix then CR, ESC or NUL is no Enter, Escape",
     OPCOES,
     {NUL, ENTER, NUL, ESC, NUL, NUL, ESC},
     {"stop", "say:conversar", "stop", "say:conversar", "stop", "say:conversar", "stop"},
     0},
    {"plain letters, digits, space, tab, backspace do nothing",
     OPCOES,
     {"P", "H", "G", "O", "p", "1", " ", "\t", "\x08", ENTER},
     {"stop", "stop", "stop", "stop", "stop", "stop", "stop", "stop", "stop", "stop"},
     1},
    {"joined or empty values match nothing",
     OPCOES,
     {NUL + "P", "", NUL, NUL + "P", ENTER},
     {"stop", "stop", "stop", "say:conversar", "stop"},
     1},
    {"one option: every move beeps or repeats",
     {"só"},
     {NUL, "P", NUL, "H", NUL, "G", NUL, "O", ENTER},
     {"stop", "beep", "say:só", "stop", "beep", "say:só", "stop", "say:só", "stop", "say:só",
      "stop"},
     1},
};

TEST(Menu, KeyScripts) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        Recorder rec;
        rec.reads.assign(c.reads.begin(), c.reads.end());
        const int result = lirato::run_menu(c.menu, rec.io());
        // Every run speaks the first option before any read, so the expected events start with it.
        Events expected{"say:" + c.menu.front()};
        expected.insert(expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ(rec.events, expected);
        EXPECT_EQ(result, c.result);
        // Keys left over would mean the menu ended earlier than the case says.
        EXPECT_TRUE(rec.reads.empty()) << "keys left unread";
    }
}

// An empty list throws out_of_range before anything is spoken or read: no events, and the Enter is
// still unread.
TEST(Menu, EmptyListFailsBeforeAnything) {
    Recorder rec;
    rec.reads = {ENTER};
    EXPECT_THROW(lirato::run_menu({}, rec.io()), std::out_of_range);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(rec.reads.size(), 1u);
}

// The reader's own runtime_error passes through run_menu as it is; the events end on the new
// option being spoken, with no stop after it, because the next read threw.
TEST(Menu, HostErrorEndsTheRunUnchanged) {
    Recorder rec;
    rec.reads = {NUL, "P"}; // then the script runs out: the reader's own error
    EXPECT_THROW(lirato::run_menu(OPCOES, rec.io()), std::runtime_error);
    EXPECT_EQ(rec.events, (Events{"say:conversar", "stop", "say:descrever imagem"}));
}

} // namespace
