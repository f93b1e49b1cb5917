// The voice as the host library's entries use it, on SDL's disk driver. Tests that need the
// device to keep time run in real time for under a second; the others run flat out and wait on
// the voice's own progress.

#include "ltsb/host/speech_engine.hpp"
#include "ltsb/host/voice.hpp"
#include "ltsb/host/voice_drain.hpp"
#include "recording.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <span>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

namespace voice = ltsb::host::voice;
using ltsb::host::AudioLayout;
using voice_test::Recording;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr AudioLayout program_defaults{44100, AUDIO_S16LSB, 2};
constexpr double envelope_ms = 20;
constexpr const char* long_text =
    "Esta é uma frase longa, escrita para durar muitos segundos quando falada pela voz do "
    "sintetizador, de modo que uma parada no meio dela fique clara na gravação.";

std::vector<double> reference_envelope(const char* text) {
    const auto& engine = ltsb::host::SpeechEngine::instance();
    return voice_test::envelope(
        voice_test::from_samples(engine.synthesize(text), engine.sample_rate()), envelope_ms);
}

double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

TEST(Voice, TextsAreHeardWholeInTheOrderGiven) {
    voice_test::TempDir dir;
    {
        const voice_test::DiskOutput disk(dir / "out.raw", true);
        voice::start();
        voice::speak("Bem-vindo!");
        voice::speak("Lirato AI, versão: 5.0");
        voice::finish_speech();
        voice::stop();
    }
    const auto heard = voice_test::envelope(
        voice_test::read_recording(dir / "out.raw", program_defaults), envelope_ms);
    const auto first = reference_envelope("Bem-vindo!");
    const auto second = reference_envelope("Lirato AI, versão: 5.0");
    const auto at_first = voice_test::best_match(heard, first);
    const auto at_second = voice_test::best_match(heard, second);
    EXPECT_GT(at_first.correlation, 0.9);
    EXPECT_GT(at_second.correlation, 0.9);
    EXPECT_GE(at_second.offset + 1, at_first.offset + first.size())
        << "the second text began early";
}

TEST(Voice, SilenceCutsTheSpeechAndDropsWhatIsQueued) {
    voice_test::TempDir dir;
    Clock::time_point opened, spoken, silenced;
    {
        const voice_test::DiskOutput disk(dir / "out.raw", false);
        voice::start();
        opened = Clock::now();
        voice::speak(long_text);
        voice::speak("Bem-vindo!");
        spoken = Clock::now();
        std::this_thread::sleep_until(spoken + 300ms);
        voice::silence();
        silenced = Clock::now();
        std::this_thread::sleep_until(silenced + 400ms);
        voice::stop();
    }
    const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
    const auto spans = voice_test::sounding_spans(r, 50);
    ASSERT_FALSE(spans.empty()) << "nothing was heard";
    const double from = r.seconds(spans.front().from), to = r.seconds(spans.back().to);
    EXPECT_GT(to - from, 0.1);
    EXPECT_LT(to - from, 1.0) << "the long text (about 10 s) was not cut";
    EXPECT_GE(r.duration() - to, 0.2) << "sound after the stop: the queued text was heard";

    // The device keeps time about 4 % fast against the wall clock, so these are approximate.
    std::printf("speak() took %.0f ms (synthesis); sound %.0f ms after it returned; "
                "quiet %.0f ms after silence()\n",
                seconds_between(opened, spoken) * 1000,
                (from - seconds_between(opened, spoken) * 1.04) * 1000,
                (to - seconds_between(opened, silenced) * 1.04) * 1000);
}

TEST(Voice, ToneAskedDuringSpeechFollowsIt) {
    voice_test::TempDir dir;
    {
        const voice_test::DiskOutput disk(dir / "out.raw", true);
        voice::start();
        voice::speak("Até a próxima!");
        voice::beep();
        voice::finish_speech();
        voice::stop();
    }
    const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
    const auto spans = voice_test::sounding_spans(r, 30);
    ASSERT_FALSE(spans.empty()) << "nothing was heard";
    const auto rate = static_cast<std::size_t>(r.rate);
    const std::size_t from = spans.front().from, to = spans.back().to;
    // The goodbye opens without the beep, and the beep closes the whole stretch.
    EXPECT_LT(voice_test::tone_level(r, 880, from, from + rate * 140 / 1000), 0.05);
    EXPECT_GT(voice_test::tone_level(r, 880, to - rate * 140 / 1000, to), 0.2);
    EXPECT_GT(r.seconds(to - from), 0.6) << "the beep did not wait for the speech";
}

TEST(Voice, SilenceDropsAQueuedToneAndAToneAloneSoundsAtOnce) {
    voice_test::TempDir dir;
    {
        const voice_test::DiskOutput disk(dir / "out.raw", false);
        voice::start();
        voice::speak(long_text);
        voice::beep();
        std::this_thread::sleep_for(100ms);
        voice::silence();
        std::this_thread::sleep_for(300ms);
        voice::click();
        std::this_thread::sleep_for(150ms);
        voice::stop();
    }
    const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
    const auto spans = voice_test::sounding_spans(r, 30);
    ASSERT_EQ(spans.size(), 2u) << "expected the cut speech, then the click";
    const auto [speech, click] = std::pair(spans[0], spans[1]);
    EXPECT_LT(r.seconds(speech.to - speech.from), 1.0) << "the speech was not cut";
    const auto rate = static_cast<std::size_t>(r.rate);
    EXPECT_LT(voice_test::tone_level(r, 880, speech.from, speech.to + rate / 10), 0.05)
        << "the beep queued behind the stopped speech was heard";

    EXPECT_NEAR(r.seconds(click.to - click.from), 0.012, 0.003);
    const double click_level = voice_test::tone_level(r, 2000, click.from, click.to);
    EXPECT_GT(click_level, 0.1);
    EXPECT_GT(click_level, 3 * voice_test::tone_level(r, 880, click.from, click.to));
}

TEST(Voice, SharesTheMixerTheProgramOpened) {
    const AudioLayout cases[] = {
        {44100, MIX_DEFAULT_FORMAT, 2}, {48000, AUDIO_F32SYS, 1}, {22050, AUDIO_S16SYS, 1}};
    const auto reference = reference_envelope("Bem-vindo!");
    for (const AudioLayout& program : cases) {
        SCOPED_TRACE(testing::Message() << program.freq << " Hz, format " << program.format << ", "
                                        << program.channels << " ch");
        voice_test::TempDir dir;
        {
            const voice_test::DiskOutput disk(dir / "out.raw", true);
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
            ASSERT_EQ(Mix_OpenAudio(program.freq, program.format, program.channels, 1024), 0)
                << Mix_GetError();
            // A sound of the program's own, playing throughout: a reopened device would stop it.
            std::vector<std::uint8_t> quiet(4096);
            Mix_Chunk* chunk = Mix_QuickLoad_RAW(quiet.data(), static_cast<Uint32>(quiet.size()));
            const int channel = Mix_PlayChannel(-1, chunk, -1);

            voice::start();
            int freq = 0, channels = 0;
            Uint16 format = 0;
            EXPECT_EQ(Mix_QuerySpec(&freq, &format, &channels), 2);
            EXPECT_EQ((AudioLayout{freq, format, channels}), program);
            EXPECT_TRUE(Mix_Playing(channel));

            voice::speak("Bem-vindo!");
            voice::finish_speech();
            voice::stop();
            EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
            EXPECT_TRUE(Mix_Playing(channel));

            Mix_HaltChannel(-1);
            Mix_FreeChunk(chunk);
            Mix_CloseAudio();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        // Converted to the program's rate, format and channels, the speech keeps its shape.
        const auto heard =
            voice_test::envelope(voice_test::read_recording(dir / "out.raw", program), envelope_ms);
        EXPECT_GT(voice_test::best_match(heard, reference).correlation, 0.9);
    }
}

TEST(Voice, StartFailureNamesTheCauseAndLeavesNothingOpen) {
    struct Case {
        const char* driver;
        const char* file;
        const char* reason; // SDL's own words
    };
    const Case cases[] = {
        {"nosuchdriver", "/tmp/unused.raw", "Audio target 'nosuchdriver' not available"},
        {"disk", "/nonexistent-folder/out.raw", "Couldn't open /nonexistent-folder/out.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        ::setenv("SDL_DISKAUDIOFILE", c.file, 1);
        try {
            voice::start();
            ADD_FAILURE() << "started";
            voice::stop();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("voice cannot start: no audio output: ") + c.reason);
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
        EXPECT_FALSE(voice::speaking());
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    // Nothing was left behind: a good output starts as usual.
    voice_test::TempDir dir;
    const voice_test::DiskOutput disk(dir / "out.raw", true);
    EXPECT_NO_THROW(voice::start());
    voice::stop();
}

// The program returns from main right after its goodbye and beep: they are heard to the end,
// unless Ctrl+C asked to stop.
TEST(Voice, LastWordsAreHeardWhenTheProgramEnds) {
    const char* goodbye = "Até a próxima!";
    const auto& engine = ltsb::host::SpeechEngine::instance();
    const auto reference = voice_test::envelope(
        voice_test::from_samples(engine.synthesize(goodbye), engine.sample_rate()), envelope_ms);
    // The beep follows the goodbye: 150 ms of tone after the words.
    constexpr double beep_seconds = 0.15;

    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "Ctrl+C" : "plain return");
        voice_test::TempDir dir;
        {
            const voice_test::DiskOutput disk(dir / "out.raw", false);
            std::vector<char*> argv{const_cast<char*>(EXIT_DRIVER), const_cast<char*>(goodbye)};
            if (interrupted) argv.push_back(const_cast<char*>("interrupt"));
            argv.push_back(nullptr);
            pid_t pid = 0;
            ASSERT_EQ(::posix_spawn(&pid, EXIT_DRIVER, nullptr, nullptr, argv.data(), environ), 0);
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
        const auto spans = voice_test::sounding_spans(r, 50);
        const double sound_end = spans.empty() ? 0 : r.seconds(spans.back().to);
        if (interrupted) {
            EXPECT_LT(sound_end, 0.3);
            continue;
        }
        const auto match = voice_test::best_match(voice_test::envelope(r, envelope_ms), reference);
        EXPECT_GT(match.correlation, 0.9);
        EXPECT_NEAR(double(match.offset + reference.size()) * envelope_ms / 1000 + beep_seconds,
                    sound_end, 0.06);
    }
}

// In a fresh process, since espeak-ng is set up once per process.
TEST(VoiceDeathTest, MissingEspeakDataIsNamed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const auto root = std::filesystem::temp_directory_path() /
                              ("host_voice_no_data." + std::to_string(::getpid()));
            std::filesystem::create_directories(root / "espeak-ng-data");
            ::setenv("ESPEAK_DATA_PATH", root.c_str(), 1);
            std::string message;
            try {
                voice::start();
            } catch (const std::runtime_error& e) {
                message = e.what();
            }
            std::filesystem::remove_all(root);
            std::fprintf(stderr, "%s\n", message.c_str());
            std::_Exit(message.empty() ? 0 : 3);
        },
        testing::ExitedWithCode(3),
        "voice cannot start: espeak-ng data missing at .*/espeak-ng-data: No such file or "
        "directory");
}

TEST(Voice, StartIsIdempotentAndCallsWithoutItDoNothing) {
    voice::stop();
    voice::speak("nada");
    voice::silence();
    voice::beep();
    voice::click();
    voice::finish_speech();
    EXPECT_FALSE(voice::speaking());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    voice_test::TempDir dir;
    const voice_test::DiskOutput disk(dir / "out.raw", true);
    voice::start();
    voice::start();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
    voice::stop();
    voice::stop();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
