// The voice entries of `_ltsb` as its callers use them: arguments, standard output, transcript
// lines and what is heard.

#include "ltsb/host/host.hpp"
#include "ltsb/host/speech_engine.hpp"
#include "recording.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace {

using ltsb::Args;
using ltsb::Value;

// Set in main before any test runs, from LTSB_TRANSCRIPT's value.
std::filesystem::path transcript_path;

// Transcript lines written since the last call.
std::vector<std::string> new_transcript_lines() {
    // Persists across calls, so each call returns only lines added since the previous call. The
    // whole file is reread each time, and min guards against a file shorter than before.
    static std::size_t seen = 0;
    std::ifstream in(transcript_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<std::string> fresh(
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(seen, lines.size())), lines.end());
    seen = lines.size();
    return fresh;
}

const ltsb::ModuleObject& voice_entries() {
    // Built once, on first use, and shared by every test in the process.
    static const ltsb::ModuleObject m = [] {
        ltsb::ModuleObject made("_ltsb");
        ltsb::host::register_voice_entries(made);
        return made;
    }();
    return m;
}

Value call(const std::string& name, const Args& args = {}) {
    return voice_entries().call(name, args);
}

// Envelope frame length; offsets in frames are multiplied by it to get seconds.
constexpr double envelope_ms = 20;

bool mixer_open() {
    // Mix_QuerySpec returns 0 when the mixer is not open, so this tells whether any entry left
    // audio open.
    return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0;
}

TEST(VoiceEntries, AreFunctionsOfTheModule) {
    for (const char* name :
         {"sintInic", "sintFim", "sintWriteln", "sintWrite", "sintPara", "sintBip", "sintClek"}) {
        SCOPED_TRACE(name);
        const auto& f = voice_entries().get(name).function();
        EXPECT_EQ(f->name, name);
        EXPECT_EQ(f->module, "_ltsb");
        EXPECT_FALSE(f->description.empty());
    }
}

TEST(VoiceEntries, WrongArgumentsAreTypeErrorsThatLeaveNoTrace) {
    Args named;
    named.named.emplace_back("text", "Olá");
    struct Case {
        const char* entry;
        Args args;
        const char* message;
    };
    const Case cases[] = {
        {"sintPara", {1}, "sintPara() takes exactly 0 arguments (1 given)"},
        {"sintBip", {"x"}, "sintBip() takes exactly 0 arguments (1 given)"},
        {"sintClek", {nullptr}, "sintClek() takes exactly 0 arguments (1 given)"},
        {"sintFim", {0}, "sintFim() takes exactly 0 arguments (1 given)"},
        {"sintWriteln", {}, "sintWriteln() takes exactly 1 argument (0 given)"},
        {"sintWriteln", {5}, "sintWriteln() argument 1 must be str, not int"},
        {"sintWriteln", named, "sintWriteln() got an unexpected keyword argument 'text'"},
        {"sintWrite", {"a", "b"}, "sintWrite() takes exactly 1 argument (2 given)"},
        {"sintWrite", {ltsb::Bytes{"x"}}, "sintWrite() argument 1 must be str, not bytes"},
        {"sintInic", {0}, "sintInic() takes exactly 2 arguments (1 given)"},
        {"sintInic", {"", 0}, "sintInic() argument 1 must be int, not str"},
        {"sintInic", {0, 0}, "sintInic() argument 2 must be str, not int"},
        {"sintInic", {true, ""}, "sintInic() argument 1 must be int, not bool"},
    };
    // Discards lines written by earlier tests so each case sees only its own.
    new_transcript_lines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Output is captured per case: a rejected call must print nothing, write no transcript
        // line and open no audio.
        testing::internal::CaptureStdout();
        try {
            call(c.entry, c.args);
            ADD_FAILURE() << "no error";
        } catch (const ltsb::TypeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(new_transcript_lines().empty());
        EXPECT_FALSE(mixer_open());
    }
}

// Before sintInic, sintWriteln prints its text with a newline and sintWrite prints without one. So
// "sem fim" followed by an empty sintWriteln yields "sem fim\n". Every call still writes a
// transcript line.
TEST(VoiceEntries, BeforeSintInicTextIsOnlyWritten) {
    new_transcript_lines();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(call("sintWriteln", {"Olá, mundo"}).is_null());
    EXPECT_TRUE(call("sintWrite", {"sem fim"}).is_null());
    EXPECT_TRUE(call("sintWriteln", {""}).is_null());
    EXPECT_TRUE(call("sintBip").is_null());
    EXPECT_TRUE(call("sintPara").is_null());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Olá, mundo\nsem fim\n");
    EXPECT_FALSE(mixer_open());
    EXPECT_EQ(new_transcript_lines(), (std::vector<std::string>{
                                          R"({"op":"sintWriteln","text":"Olá, mundo"})",
                                          R"({"op":"sintWrite","text":"sem fim"})",
                                          R"({"op":"sintWriteln","text":""})",
                                          R"({"op":"sintBip"})",
                                          R"({"op":"sintPara"})",
                                      }));
}

// In real time, as the program's start-up and error road make them; sintFim lets the goodbye
// be heard before the voice goes.
TEST(VoiceEntries, StartUpAndGoodbyeAsTheProgramMakesThem) {
    voice_test::TempDir dir;
    new_transcript_lines();
    testing::internal::CaptureStdout();
    {
        // Real-time pacing, scoped so that the SDL variables are restored once sintFim has
        // returned.
        const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::real_time);
        call("sintInic", {0, ""});
        call("sintBip");
        call("sintClek");
        call("sintWriteln", {"Bem-vindo!"});
        call("sintPara");
        call("sintWriteln", {"Até a próxima!"});
        call("sintFim");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Bem-vindo!\nAté a próxima!\n");
    EXPECT_EQ(new_transcript_lines(), (std::vector<std::string>{
                                          R"({"op":"sintInic"})",
                                          R"({"op":"sintBip"})",
                                          R"({"op":"sintClek"})",
                                          R"({"op":"sintWriteln","text":"Bem-vindo!"})",
                                          R"({"op":"sintPara"})",
                                          R"({"op":"sintWriteln","text":"Até a próxima!"})",
                                          R"({"op":"sintFim"})",
                                      }));
    // After sintFim both the mixer and SDL's audio subsystem are closed.
    EXPECT_FALSE(mixer_open());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    // Read with 44100 Hz, signed 16-bit, stereo, the layout the device is expected to use here.
    const auto recording = voice_test::read_recording(dir / "out.raw", {44100, AUDIO_S16LSB, 2});
    const auto heard = voice_test::envelope(recording, envelope_ms);
    const auto& engine = ltsb::host::SpeechEngine::instance();
    const auto goodbye = voice_test::envelope(
        voice_test::from_samples(engine.synthesize("Até a próxima!"), engine.sample_rate()),
        envelope_ms);
    // The beep still sounds over the goodbye's first 150 ms; its remainder must be heard whole,
    // up to where the sound ends.
    const std::span<const double> after_beep(goodbye.begin() + 10, goodbye.end());
    // Skipping 10 envelope frames drops the first 200 ms of the goodbye, which covers the 150 ms
    // where the beep overlaps it.
    const auto match = voice_test::best_match(heard, after_beep);
    EXPECT_GT(match.correlation, 0.9) << "the goodbye was not heard whole";
    const auto spans = voice_test::sounding_spans(recording, 50);
    ASSERT_FALSE(spans.empty());
    const double sound_end = recording.seconds(spans.back().to);
    // End of the match in seconds: for example, offset 100 plus 80 frames gives 180 frames × 20 ms
    // = 3.6 s.
    const double match_end = double(match.offset + after_beep.size()) * envelope_ms / 1000;
    // The goodbye must run up to the end of the sound, within 50 ms.
    EXPECT_NEAR(match_end, sound_end, 0.05);
}

} // namespace

// LTSB_TRANSCRIPT is set before any test calls an entry. The folder lives until main returns, so
// the transcript is removed after the run.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // The transcript file is opened at the first entry call of the process, so it is named first.
    const voice_test::TempDir dir;
    transcript_path = dir / "transcript.jsonl";
    ::setenv("LTSB_TRANSCRIPT", transcript_path.c_str(), 1);
    return RUN_ALL_TESTS();
}
