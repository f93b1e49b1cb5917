// The voice as the host library's entries use it, on SDL's disk driver. Tests that need the
// device to keep time run in real time for under a second; the others run flat out and wait on
// the voice's own progress.

#include "ltsb/host/speech_engine.hpp"
#include "ltsb/host/voice.hpp"
#include "ltsb/host/voice_drain.hpp"
#include "recording.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <csignal>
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

// Layout in which these tests read the disk driver's file when the voice opens the device itself.
constexpr AudioLayout program_defaults{44100, AUDIO_S16LSB, 2};
constexpr double envelope_ms = 20;

// What a text sounds like from the voice: espeak-ng's samples without their leading silence.
std::vector<std::int16_t> reference_samples(std::string_view text) {
    // Only leading zeros are removed; any silence at the end stays in the reference.
    std::vector<std::int16_t> s = ltsb::host::SpeechEngine::instance().synthesize(text);
    const auto sound = std::find_if(s.begin(), s.end(), [](std::int16_t v) { return v != 0; });
    s.erase(s.begin(), sound);
    return s;
}

std::vector<double> reference_envelope(std::string_view text) {
    return voice_test::envelope(
        voice_test::from_samples(reference_samples(text),
                                 ltsb::host::SpeechEngine::instance().sample_rate()),
        envelope_ms);
}

// Elapsed time from a to b in seconds.
double seconds_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// `count` sentences that differ from one another.
std::vector<std::string> numbered_sentences(int count) {
    // Names cycle every 8 sentences, from the ninth on with ", de novo". Every third sentence gets
    // a pause. For example, i = 3 gives "Frase quatro, com uma pausa." and i = 9 gives "Frase
    // dois, de novo, com uma pausa.".
    const char* names[] = {"um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito"};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::string("Frase ") + names[i % 8] + (i >= 8 ? ", de novo" : "") +
                      (i % 3 == 0 ? ", com uma pausa." : "."));
    return out;
}

// A text far longer than what the voice makes ahead of what plays.
std::string long_text(std::size_t chars) {
    const std::string sentence =
        "Esta é uma frase longa, escrita para durar muitos segundos quando falada pela voz do "
        "sintetizador. ";
    std::string out;
    while (out.size() < chars)
        out += sentence;
    // The repeated sentence is cut at the last space at or before `chars`, so the text ends on a
    // whole word.
    return out.substr(0, out.rfind(' ', chars));
}

// Each text, heard whole in the order given, each right after the one before.
TEST(Voice, TextsAreHeardWholeInTheOrderGiven) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        std::vector<std::string> heard_as; // when it differs from `texts`
    };
    // Seventeen bytes: "Olá" is four bytes in UTF-8, then the NUL, then the twelve bytes of "mundo
    // da voz".
    const Case cases[] = {
        {"short", {"Bem-vindo!", "Lirato AI, versão: 5.0"}, {}},
        {"long (about 40 s)", {long_text(600), "Bem-vindo!"}, {}},
        {"many", numbered_sentences(24), {}},
        {"a NUL inside: the words after it are spoken too",
         {std::string("Olá\0mundo da voz", 17)},
         {"Olá mundo da voz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        voice_test::TempDir dir;
        {
            // Fast pacing lets the device take buffers quicker than real time without outrunning
            // the voice.
            const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::fast);
            voice::start();
            for (const std::string& text : c.texts)
                voice::speak(text);
            // finish_speech before stop, so every queued text reaches the file before the device
            // closes.
            voice::finish_speech();
            voice::stop();
        }
        const auto heard = voice_test::envelope(
            voice_test::read_recording(dir / "out.raw", program_defaults), envelope_ms);
        std::size_t expected_at = 0;
        bool first = true;
        for (const std::string& text : c.heard_as.empty() ? c.texts : c.heard_as) {
            SCOPED_TRACE(text.substr(0, 40));
            const auto one = reference_envelope(text);
            // Looked for from where the text before it ended, a second either way.
            const std::size_t from =
                first ? 0 : expected_at - std::min<std::size_t>(expected_at, 50);
            const std::size_t to =
                first ? heard.size() : std::min(heard.size(), expected_at + one.size() + 50);
            ASSERT_LT(from, to);
            const auto match = voice_test::best_match(
                std::span<const double>(heard).subspan(from, to - from), one);
            EXPECT_GT(match.correlation, 0.9);
            if (!first) {
                // A tolerance of 3 frames, or 60 ms, between one text's end and the next one's
                // start.
                EXPECT_NEAR(double(from + match.offset), double(expected_at), 3.0)
                    << "frames of 20 ms: a gap or an overlap between texts";
            }
            // The next text is expected to start where this match ends.
            expected_at = from + match.offset + one.size();
            first = false;
        }
    }
}

// sintPara while a long text is still being made: the cut is heard at once, nothing more of the
// text or of what was queued after it, and the next text is heard whole.
TEST(Voice, SilenceCutsTheSpeechAndDropsWhatIsQueued) {
    voice_test::TempDir dir;
    Clock::time_point opened, spoken, silenced;
    {
        // Real-time pacing, so the wall-clock sleeps below line up roughly with device time.
        const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::real_time);
        voice::start();
        opened = Clock::now();
        voice::speak(long_text(50000));
        voice::speak("Bem-vindo!");
        spoken = Clock::now();
        // After 300 ms the 50000-character text is still far from done, so silence must cut it
        // mid-speech.
        std::this_thread::sleep_until(spoken + 300ms);
        voice::silence();
        silenced = Clock::now();
        // 400 ms of quiet before the next text gives a clear gap between the two stretches of
        // sound.
        std::this_thread::sleep_until(silenced + 400ms);
        voice::speak("Até a próxima!");
        voice::finish_speech();
        voice::stop();
    }
    const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
    // Runs of zeros shorter than 150 ms stay inside one span, so the cut speech and the last text
    // should form exactly two spans.
    const auto spans = voice_test::sounding_spans(r, 150);
    ASSERT_EQ(spans.size(), 2u) << "expected the cut text, then the last one";
    const double from = r.seconds(spans[0].from), to = r.seconds(spans[0].to);
    EXPECT_GT(to - from, 0.1);
    EXPECT_LT(to - from, 1.0) << "the long text was not cut";
    EXPECT_GE(r.seconds(spans[1].from) - to, 0.2) << "sound between the stop and the next text";

    const auto last = reference_envelope("Até a próxima!");
    const auto heard = voice_test::envelope(r, envelope_ms);
    const auto match = voice_test::best_match(heard, last);
    EXPECT_GT(match.correlation, 0.9);
    // The match offset in 20 ms frames, converted to seconds, must land within 50 ms of the second
    // span's start.
    EXPECT_NEAR(double(match.offset) * envelope_ms / 1000, r.seconds(spans[1].from), 0.05)
        << "the text after the stop is not what was heard after it";

    // The device keeps time about 4 % fast against the wall clock, so these are approximate.
    std::printf("speak() took %.1f ms; sound %.0f ms after it returned; "
                "quiet %.0f ms after silence()\n",
                seconds_between(opened, spoken) * 1000,
                (from - seconds_between(opened, spoken) * 1.04) * 1000,
                (to - seconds_between(opened, silenced) * 1.04) * 1000);
}

TEST(Voice, ToneAskedDuringSpeechFollowsIt) {
    voice_test::TempDir dir;
    {
        // The beep is asked for while the goodbye is still queued.
        const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::fast);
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
    // The whole stretch lasts over 0.6 s, so the beep followed the speech instead of sounding over
    // its start.
    EXPECT_GT(r.seconds(to - from), 0.6) << "the beep did not wait for the speech";
}

TEST(Voice, SilenceDropsAQueuedToneAndAToneAloneSoundsAtOnce) {
    voice_test::TempDir dir;
    {
        const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::real_time);
        voice::start();
        voice::speak(long_text(2000));
        voice::beep();
        // The beep is queued behind the speech; silence 100 ms later must drop both of them.
        std::this_thread::sleep_for(100ms);
        voice::silence();
        std::this_thread::sleep_for(300ms);
        voice::click();
        // 150 ms before stop leaves time for the roughly 12 ms click to reach the device.
        std::this_thread::sleep_for(150ms);
        voice::stop();
    }
    const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
    const auto spans = voice_test::sounding_spans(r, 30);
    ASSERT_EQ(spans.size(), 2u) << "expected the cut speech, then the click";
    const auto [speech, click] = std::pair(spans[0], spans[1]);
    EXPECT_LT(r.seconds(speech.to - speech.from), 1.0) << "the speech was not cut";
    const auto rate = static_cast<std::size_t>(r.rate);
    // rate/10 extends the window 100 ms past the speech, where a queued beep would have started.
    EXPECT_LT(voice_test::tone_level(r, 880, speech.from, speech.to + rate / 10), 0.05)
        << "the beep queued behind the stopped speech was heard";

    EXPECT_NEAR(r.seconds(click.to - click.from), 0.012, 0.003);
    const double click_level = voice_test::tone_level(r, 2000, click.from, click.to);
    EXPECT_GT(click_level, 0.1);
    // The click's 2000 Hz component must dominate its 880 Hz component, which is the beep's pitch
    // here.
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
            const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::fast);
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
            ASSERT_EQ(Mix_OpenAudio(program.freq, program.format, program.channels, 1024), 0)
                << Mix_GetError();
            // A sound of the program's own, playing throughout: a reopened device would stop it.
            std::vector<std::uint8_t> quiet(4096);
            // A buffer of zeros looped forever (-1) on the first free channel. If the device were
            // reopened, it would stop playing.
            Mix_Chunk* chunk = Mix_QuickLoad_RAW(quiet.data(), static_cast<Uint32>(quiet.size()));
            const int channel = Mix_PlayChannel(-1, chunk, -1);

            voice::start();
            int freq = 0, channels = 0;
            Uint16 format = 0;
            // Mix_QuerySpec returns how many times the mixer is open. 2 means start reused the
            // open mixer, and 1 after stop means stop released only its own open.
            EXPECT_EQ(Mix_QuerySpec(&freq, &format, &channels), 2);
            EXPECT_EQ((AudioLayout{freq, format, channels}), program);
            EXPECT_TRUE(Mix_Playing(channel));

            voice::speak("Bem-vindo!");
            voice::finish_speech();
            voice::stop();
            EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
            EXPECT_TRUE(Mix_Playing(channel));

            // The test closes what it opened, in reverse order of opening.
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
        // start is expected to throw. If it does not, the failure is recorded and stop cleans up.
        try {
            voice::start();
            ADD_FAILURE() << "started";
            voice::stop();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("voice cannot start: no audio output: ") + c.reason);
        }
        // After a failed start, SDL audio is not initialised, the mixer is closed and nothing is
        // speaking.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
        EXPECT_FALSE(voice::speaking());
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    // Nothing was left behind: a good output starts as usual.
    voice_test::TempDir dir;
    // Flat-out pacing is enough here, because only whether start succeeds is checked.
    const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::flat_out);
    EXPECT_NO_THROW(voice::start());
    voice::stop();
}

// The ways a program ends, run in a program in miniature (see exit_driver.cpp): the last words
// are heard whole and soon, whatever was said before them, and Ctrl+C ends it all at once.
TEST(Voice, LastWordsAreHeardWhenTheProgramEnds) {
    const std::string goodbye = "Até a próxima!";
    const std::string sentence = "Não foi possível falar com o serviço.";
    // The beep follows the goodbye: 150 ms of tone after the words.
    constexpr double beep_seconds = 0.15;
    const auto& engine = ltsb::host::SpeechEngine::instance();
    // The goodbye's length includes the 150 ms beep that follows it.
    const double goodbye_seconds =
        double(reference_samples(goodbye).size()) / engine.sample_rate() + beep_seconds;
    const double sentence_seconds =
        double(reference_samples(sentence).size()) / engine.sample_rate();

    struct Case {
        const char* mode;
        std::vector<std::string> last_words; // heard whole, in this order, at the very end
        double ends_within;                  // seconds after the start, or after Ctrl+C
        int status;
    };
    // For signalled modes, ends_within is measured from the moment SIGINT is sent.
    const Case cases[] = {
        {"return", {goodbye}, goodbye_seconds + 1, 0},
        // What was said before the program last waited for the user is dropped.
        {"answer-input-return", {goodbye}, goodbye_seconds + 1, 0},
        {"answer-input-sintFim", {sentence, goodbye}, sentence_seconds + goodbye_seconds + 1, 0},
        // Ctrl+C: nothing more is heard, and the process ends at once.
        {"interrupt", {}, 0.5, 0},
        {"answer-wait-ctrl-c", {}, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        voice_test::TempDir dir;
        double ran = 0, after_signal = 0;
        {
            const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::real_time);
            // The child gets the mode, the goodbye and the sentence as arguments, in that order.
            std::vector<char*> argv{const_cast<char*>(EXIT_DRIVER), const_cast<char*>(c.mode),
                                    const_cast<char*>(goodbye.c_str()),
                                    const_cast<char*>(sentence.c_str()), nullptr};
            const auto started = Clock::now();
            pid_t pid = 0;
            // The child inherits environ, including DiskOutput's SDL variables, so its sound goes
            // to this test's file.
            ASSERT_EQ(::posix_spawn(&pid, EXIT_DRIVER, nullptr, nullptr, argv.data(), environ), 0);
            // Only modes ending in "ctrl-c" are sent SIGINT, 500 ms after the start; "interrupt"
            // is not signalled here.
            const bool signalled = std::string(c.mode).ends_with("ctrl-c");
            Clock::time_point sent = started;
            if (signalled) {
                std::this_thread::sleep_for(500ms);
                sent = Clock::now();
                ::kill(pid, SIGINT);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ran = seconds_between(started, Clock::now());
            after_signal = seconds_between(sent, Clock::now());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), c.status);
        }
        const Recording r = voice_test::read_recording(dir / "out.raw", program_defaults);
        const auto spans = voice_test::sounding_spans(r, 50);
        const double sound_end = spans.empty() ? 0 : r.seconds(spans.back().to);
        if (c.last_words.empty()) {
            EXPECT_LT(after_signal, c.ends_within) << "Ctrl+C did not end the program at once";
            // ran - after_signal is the time from the start to SIGINT. It is scaled by 1.04 for
            // the device's fast clock, plus 0.2 s of margin, and the sound must end before that.
            EXPECT_LT(sound_end, (ran - after_signal) * 1.04 + 0.2) << "sound after Ctrl+C";
            continue;
        }
        // Each case may take up to half a second longer than its expected end.
        EXPECT_LT(ran, c.ends_within + 0.5) << "the end waited for more than the last words";
        // The last words, back to back, end where the sound ends (the beep after the goodbye).
        std::vector<std::int16_t> together;
        for (const std::string& text : c.last_words) {
            const auto one = reference_samples(text);
            together.insert(together.end(), one.begin(), one.end());
        }
        const auto reference = voice_test::envelope(
            voice_test::from_samples(together, engine.sample_rate()), envelope_ms);
        const auto match = voice_test::best_match(voice_test::envelope(r, envelope_ms), reference);
        EXPECT_GT(match.correlation, 0.9);
        // The match end plus the beep must reach the end of the sound within 60 ms, three envelope
        // frames.
        EXPECT_NEAR(double(match.offset + reference.size()) * envelope_ms / 1000 + beep_seconds,
                    sound_end, 0.06);
    }
}

// In a fresh process, since espeak-ng is set up once per process.
TEST(VoiceDeathTest, MissingEspeakDataIsNamed) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child points ESPEAK_DATA_PATH at a folder holding only an empty espeak-ng-data
    // directory. It prints start's error to stderr and exits with 3 only if start threw. The pid
    // in the folder name keeps concurrent runs apart.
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
    // Every call before start must be a harmless no-op that opens no audio.
    voice::stop();
    voice::speak("nada");
    voice::silence();
    voice::beep();
    voice::click();
    voice::finish_speech();
    EXPECT_FALSE(voice::speaking());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);

    voice_test::TempDir dir;
    const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::flat_out);
    voice::start();
    // A second start must not open the mixer again, so the open count stays at 1. A second stop
    // finds nothing left to close.
    voice::start();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 1);
    voice::stop();
    voice::stop();
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

} // namespace
