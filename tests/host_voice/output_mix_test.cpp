// The voice's post-mix effect on a mixer the program opened first, recorded by SDL's disk
// driver running flat out: every check follows the queue's own progress, never the clock.

#include "ltsb/host/mixer_open.hpp"
#include "ltsb/host/output_mix.hpp"
#include "ltsb/host/pcm_convert.hpp"
#include "recording.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

using ltsb::host::AudioLayout;
using ltsb::host::Pcm;
using namespace std::chrono_literals;

Pcm sine(double hz, double seconds, const AudioLayout& layout) {
    const int rate = 22050;
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(8192 *
                                         std::sin(2 * std::numbers::pi * hz * double(i) / rate));
    return ltsb::host::convert_pcm(s, rate, layout);
}

// The program's side: its own open of the mixer, and one sound looping on a channel.
class ProgramSound {
public:
    explicit ProgramSound(double hz) {
        EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        EXPECT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512), 0) << Mix_GetError();
        pcm_ = sine(hz, 1.0, {44100, MIX_DEFAULT_FORMAT, 2}); // whole cycles: loops seamlessly
        chunk_ = Mix_QuickLoad_RAW(pcm_.data(), static_cast<Uint32>(pcm_.size()));
        Mix_PlayChannel(-1, chunk_, -1);
    }
    ~ProgramSound() {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(chunk_);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    ProgramSound(const ProgramSound&) = delete;
    ProgramSound& operator=(const ProgramSound&) = delete;

private:
    Pcm pcm_;
    Mix_Chunk* chunk_ = nullptr;
};

struct Window {
    double program, first, second;
};

TEST(OutputMix, QueuedSpeechIsAddedOntoTheProgramsSoundInOrder) {
    voice_test::TempDir dir;
    const voice_test::DiskOutput disk(dir / "out.raw", voice_test::Pace::flat_out);
    AudioLayout layout;
    {
        ProgramSound program(440);
        ltsb::host::MixerOpen mixer;
        layout = mixer.layout();
        ltsb::host::OutputMix mix(layout);
        Pcm first = sine(660, 0.3, layout), second = sine(990, 0.2, layout);
        mix.queue_speech(std::move(first));
        mix.queue_speech(std::move(second));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!mix.wait_heard(100ms))
            ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    }
    const auto r = voice_test::read_recording(dir / "out.raw", layout);
    const auto step = static_cast<std::size_t>(r.rate / 100); // 10 ms
    std::vector<Window> windows;
    for (std::size_t at = 0; at + step <= r.samples.size(); at += step)
        windows.push_back({voice_test::tone_level(r, 440, at, at + step),
                           voice_test::tone_level(r, 660, at, at + step),
                           voice_test::tone_level(r, 990, at, at + step)});

    std::vector<std::size_t> first_windows;
    std::size_t second_count = 0, first_second = windows.size();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].first > 0.2) first_windows.push_back(i);
        if (windows[i].second > 0.2) {
            ++second_count;
            first_second = std::min(first_second, i);
        }
    }
    // Added to the program's sound, which goes on at its own level. The two windows where the
    // speech starts and ends hold a change of tone, which blurs any level measured in them.
    for (std::size_t k = 1; k + 1 < first_windows.size(); ++k)
        EXPECT_NEAR(windows[first_windows[k]].program, 0.25, 0.03) << "window " << first_windows[k];
    ASSERT_FALSE(first_windows.empty());
    const std::size_t last_first = first_windows.back();
    EXPECT_NEAR(static_cast<int>(first_windows.size()), 30, 2);
    EXPECT_NEAR(static_cast<int>(second_count), 20, 2);
    EXPECT_LT(last_first, first_second);
}

} // namespace
