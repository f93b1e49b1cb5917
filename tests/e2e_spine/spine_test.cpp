// Start-up, the menu and every way out of the program, run as a user would.

#include "gemini.hpp"
#include "harness.hpp"
#include "standin.hpp"
#include "terminal_run.hpp"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using harness::DOWN;
using harness::ESC;
using harness::keys;

// The start-up calls every test in this file expects first, up to the first menu entry spoken; a
// test's own calls are appended with with().
const std::vector<std::string> WELCOME{
    "sintInic",
    "sintBip",
    "sintClek",
    "sintWriteln:Bem-vindo!",
    "sintBip",
    "sintWriteln:Lirato AI, versão: 5.0",
    "sintWriteln:Autor: Equipe Lirato.",
    "sintClek",
    "sintWriteln:Escolha a sua opção. use as setas.",
    "sintWriteln:conversar",
};

// Each host call as "op" or "op:text"; keys read are left out (readKey shows them).
std::vector<std::string> heard(const std::vector<nlohmann::json>& transcript) {
    std::vector<std::string> out;
    for (const auto& line : transcript) {
        const std::string op = line.value("op", "");
        // Unlike the image test's filter, sintPara is kept here, so the speech stopped by each key
        // is part of the expected lists.
        if (op == "readKey") continue;
        out.push_back(line.contains("text") ? op + ":" + line["text"].get<std::string>() : op);
    }
    return out;
}

// head is taken by value, so the shared WELCOME list is copied and never changed.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// env is empty unless given, so only the start-up cases add settings of their own.
harness::Result run(const harness::WorkDir& dir, std::string_view input,
                    std::map<std::string, std::string> env = {}) {
    harness::Run r;
    r.input = std::string(input);
    r.env = std::move(env);
    r.cwd = dir.path();
    return harness::run_program(r);
}

// The error report: exactly one line, naming the error.
void expect_one_report_line(const std::string& err) {
    // One newline in all means a single report line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // rfind at position 0 checks that the text starts with the prefix.
    EXPECT_EQ(err.rfind("lirato-ai: ", 0), 0u) << err;
}

// ESC at once stops speech, says the goodbye and ends with a beep, status 0 and nothing on
// standard error.
TEST(Spine, EscapeFirstSaysGoodbyeAndBeepsLast) {
    harness::WorkDir dir;
    const auto r = run(dir, ESC);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(heard(r.transcript),
              with(WELCOME, {"sintPara", "sintWriteln:Até a próxima!", "sintBip"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// The third DOWN goes past the last entry, so the test expects a beep and that entry spoken again
// before ESC ends the run.
TEST(Spine, DownPastTheLastOptionBeepsAndRepeatsIt) {
    harness::WorkDir dir;
    const auto r = run(dir, keys({DOWN, DOWN, DOWN, ESC}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(heard(r.transcript),
              with(WELCOME, {"sintPara", "sintWriteln:descrever imagem", "sintPara",
                             "sintWriteln:ativar modo voz", "sintPara", "sintBip",
                             "sintWriteln:ativar modo voz", "sintPara",
                             "sintWriteln:Até a próxima!", "sintBip"}));
    EXPECT_EQ(r.status, 0);
}

// Input ends before any key: the goodbye is still spoken but followed by sintFim instead of a
// beep, and the status is 1.
TEST(Spine, EndOfInputInTheMenuTakesTheErrorRoad) {
    harness::WorkDir dir;
    const auto r = run(dir, "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(heard(r.transcript), with(WELCOME, {"sintWriteln:Até a próxima!", "sintFim"}));
    EXPECT_EQ(r.status, 1);
    expect_one_report_line(r.err);
}

// Failures before anything is spoken: the synthesizer is never started.
TEST(Spine, StartUpFailuresEndSilentlyWithAReport) {
    struct Case {
        const char* name;
        bool with_sounds;
        std::map<std::string, std::string> env;
        std::string in_report;
    };
    // with_sounds false is the case whose report must name bem.mp3; the other starts with sounds
    // but sets an audio driver in env.
    const Case cases[] = {
        {"welcome sound missing", false, {}, "bem.mp3"},
        {"mixer cannot start", true, {{"SDL_AUDIODRIVER", "nenhum"}}, "mixer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::WorkDir dir(c.with_sounds);
        const auto r = run(dir, ESC, c.env);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        // An empty transcript means no host call was made, the synthesizer's start-up included.
        EXPECT_TRUE(r.transcript.empty()) << r.transcript.size() << " host calls";
        expect_one_report_line(r.err);
        EXPECT_NE(r.err.find(c.in_report), std::string::npos) << r.err;
    }
}

TEST(Spine, CtrlCInTheMenuEndsWithoutGoodbyeAndRestoresTheTerminal) {
    harness::WorkDir dir;
    const auto r =
        terminal_run::run({.cwd = dir.path(), .ready_text = "conversar", .keys = "\x03"});
    ASSERT_FALSE(r.timed_out);
    ASSERT_TRUE(r.ready_seen);
    EXPECT_EQ(r.status, 1);
    expect_one_report_line(r.err);
    EXPECT_NE(r.err.find("KeyboardInterrupt"), std::string::npos) << r.err;
    const auto said = r.texts("sintWriteln");
    // Neither the goodbye nor sintFim may be heard when Ctrl+C ends the run.
    EXPECT_EQ(std::count(said.begin(), said.end(), "Até a próxima!"), 0);
    const auto ops = r.ops();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "sintFim"), 0);
    EXPECT_TRUE(r.terminal_restored);
}

// Signals that end the program, with audio started (the harness's dummy driver starts SDL's):
// each ends it at once by that signal, wherever it waits, with the terminal as it was, no
// goodbye and nothing half-written in the history.
TEST(Spine, SignalsEndTheProgramAtOnceWhereverItWaits) {
    standin::Server service;
    const std::string model = standin::gemini::path();
    service.script(model, {standin::gemini::unavailable()});
    // Builds a condition that holds once the given text has been spoken, for use as signal_when.
    const auto spoken = [](std::string text) {
        return [text](const std::vector<nlohmann::json>& transcript) {
            const auto said = harness::texts(transcript, "sintWriteln");
            return std::find(said.begin(), said.end(), text) != said.end();
        };
    };
    struct Case {
        const char* what;
        std::string keys;
        int signal;  // sent by kill; 0 when the keys raise it
        int ends_by; // the signal that ends the program
        std::function<bool(const std::vector<nlohmann::json>&)> when = {};
    };
    // \r is Enter on the terminal; "\rOlá" picks the first entry and types an unfinished line, and
    // the third case waits until the server, scripted to answer unavailable, has received a
    // request.
    const std::vector<Case> cases = {
        {"SIGTERM in the menu", "", SIGTERM, SIGTERM},
        {"SIGTERM in a typed line", "\rOlá", SIGTERM, SIGTERM, spoken("Digite a mensagem.")},
        {"SIGTERM while the model is asked again", "\rOlá\r", SIGTERM, SIGTERM,
         [&](const std::vector<nlohmann::json>&) { return !service.requests(model).empty(); }},
        {"SIGHUP in the menu", "", SIGHUP, SIGHUP},
        {"SIGQUIT in the menu", "", SIGQUIT, SIGQUIT},
        {"Ctrl+\\ in the menu", "\x1c", 0, SIGQUIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::WorkDir dir;
        terminal_run::Run run{.cwd = dir.path(), .ready_text = "conversar", .keys = c.keys};
        // Thirty seconds in place of the default sixty for each case.
        run.timeout = std::chrono::seconds(30);
        run.env = {{"GOOGLE_GEMINI_BASE_URL", service.base_url()}, {"GOOGLE_API_KEY", "k"}};
        run.signal = c.signal;
        run.signal_when = c.when;
        const auto r = terminal_run::run(run);
        ASSERT_FALSE(r.timed_out);
        ASSERT_TRUE(r.ready_seen);
        // ends_by differs from signal only for Ctrl+\, which is typed, sent as 0, and expected to
        // end the program by SIGQUIT.
        EXPECT_EQ(r.signal, c.ends_by);
        EXPECT_TRUE(r.terminal_restored);
        EXPECT_EQ(r.err, "");
        const auto said = r.texts("sintWriteln");
        EXPECT_EQ(std::count(said.begin(), said.end(), "Até a próxima!"), 0);
        // No history file may be left, not even one half-written.
        EXPECT_FALSE(std::filesystem::exists(dir / "histórico.txt"));
    }
}

} // namespace
