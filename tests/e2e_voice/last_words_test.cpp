// The program's own voice at its end, run as a user would: whatever was still being said when
// the user left, the goodbye is heard whole and the program ends soon after it.

#include "envelope.hpp"
#include "gemini.hpp"
#include "harness.hpp"
#include "ltsb/host/pcm_convert.hpp"
#include "ltsb/host/speech_engine.hpp"
#include "standin.hpp"

#include <SDL_audio.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// What the voice makes of `text` on the program's output: without espeak-ng's leading silence,
// 16-bit stereo at 44100 Hz.
std::vector<std::int16_t> as_played(const std::string& text) {
    const auto& engine = ltsb::host::SpeechEngine::instance();
    std::vector<std::int16_t> mono = engine.synthesize(text);
    mono.erase(mono.begin(), std::find_if(mono.begin(), mono.end(), [](auto s) { return s != 0; }));
    const auto bytes =
        ltsb::host::convert_pcm(mono, engine.sample_rate(), {44100, AUDIO_S16LSB, 2});
    std::vector<std::int16_t> stereo(bytes.size() / 2);
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
    return stereo;
}

// A long answer (about 2,000 characters, over two minutes of speech), then the empty line that
// leaves the typed chat by the error road, typed as soon as the prompt comes back.
TEST(LastWords, TheGoodbyeAfterALongAnswerIsHeardWholeAndSoon) {
    std::string answer;
    while (answer.size() < 2000)
        answer += "Esta é uma parte de uma resposta longa do modelo, lida em voz alta. ";
    const std::string goodbye = "Até a próxima!";
    standin::Server server;
    // The model takes its time, so that the welcome sound has died away before the goodbye.
    constexpr auto thinking = std::chrono::milliseconds(1500);
    server.script(standin::gemini::path(),
                  {standin::gemini::slow(standin::gemini::text(answer), thinking)});
    harness::WorkDir dir;
    harness::Run run;
    run.input = std::string(harness::ENTER) + "Conte uma história longa\n\n";
    run.env = {{"GOOGLE_GEMINI_BASE_URL", server.base_url()},
               {"GOOGLE_API_KEY", "test-model-key"},
               {"SDL_AUDIODRIVER", "disk"},
               {"SDL_DISKAUDIOFILE", (dir / "speaker.raw").string()}};
    run.cwd = dir.path();
    run.timeout = std::chrono::seconds(60);

    const auto started = Clock::now();
    const auto result = harness::run_program(run);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    ASSERT_FALSE(result.timed_out);
    const auto spoken = result.texts("sintWriteln");
    ASSERT_GE(spoken.size(), 2u);
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), answer), spoken.end())
        << "the answer is still shown and recorded whole";
    EXPECT_EQ(spoken.back(), goodbye);
    EXPECT_EQ(result.ops().back(), "sintFim");

    const auto wanted = as_played(goodbye);
    const double goodbye_seconds = double(wanted.size()) / 2 / 44100;
    // The start-up and the exchange take a fraction of a second; the end waits for the goodbye
    // alone, and for nothing of the answer.
    EXPECT_LT(seconds, std::chrono::duration<double>(thinking).count() + goodbye_seconds + 2)
        << "the end waited for what was said before it";

    const auto heard = voice_test::envelope(voice_test::read_stereo(dir / "speaker.raw"));
    const auto goodbye_envelope = voice_test::envelope(wanted);
    const auto match = voice_test::find(heard, goodbye_envelope);
    EXPECT_GT(match.correlation, 0.9) << "the goodbye was not heard whole";
    size_t sound_end = heard.size();
    while (sound_end > 0 && heard[sound_end - 1] == 0)
        --sound_end;
    EXPECT_NEAR(double(match.at + goodbye_envelope.size()), double(sound_end), 5.0)
        << "frames of 10 ms: the goodbye is not the last thing heard";
}

} // namespace
