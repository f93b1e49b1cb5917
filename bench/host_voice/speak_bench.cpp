// speak() cost and latencies, median of several runs, measured where the voice's sound leaves
// the mixer (a second post effect watches the mixed buffers). The device's own latency comes on
// top. Reference: espeak-ng alone synthesises 200 characters in about 10-20 ms.

#include "ltsb/host/voice.hpp"

#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace voice = ltsb::host::voice;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The first mixed buffer with sound, and the first without, since each was last reset to 0.
struct Watch {
    std::atomic<Clock::rep> first_sound{0};
    std::atomic<Clock::rep> first_quiet{0};
};

void watch(int, void* stream, int len, void* self) {
    const auto* bytes = static_cast<const std::uint8_t*>(stream);
    const bool sound = std::any_of(bytes, bytes + len, [](std::uint8_t b) { return b != 0; });
    auto& w = *static_cast<Watch*>(self);
    Clock::rep unset = 0;
    (sound ? w.first_sound : w.first_quiet)
        .compare_exchange_strong(unset, Clock::now().time_since_epoch().count());
}

// Resets `stamp`, runs `act` and returns how long after the start of `act` the stamp was set.
template <class Act> double until_set(std::atomic<Clock::rep>& stamp, Act act) {
    stamp.store(0);
    const auto start = Clock::now();
    act();
    const auto deadline = Clock::now() + 2s;
    while (stamp.load() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    if (stamp.load() == 0) return -1;
    const Clock::time_point t{Clock::duration{stamp.load()}};
    return std::chrono::duration<double, std::milli>(t - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string text_of(std::size_t chars) {
    const std::string sentence =
        "Esta é uma frase do assistente, falada pela voz do sintetizador. ";
    std::string out;
    while (out.size() < chars)
        out += sentence;
    return out.substr(0, chars);
}

} // namespace

int main() {
    voice::start();
    Watch w;
    Mix_RegisterEffect(MIX_CHANNEL_POST, watch, nullptr, &w); // runs after the voice's effect
    std::printf("%8s %14s %18s %22s\n", "chars", "speak() ms", "call to sound ms",
                "silence() to quiet ms");
    for (const std::size_t chars : {20u, 200u, 2000u, 10000u}) {
        const std::string text = text_of(chars);
        std::vector<double> call, to_sound, to_quiet;
        for (int run = 0; run < 5; ++run) {
            to_sound.push_back(until_set(w.first_sound, [&] {
                const auto t0 = Clock::now();
                voice::speak(text);
                call.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }));
            std::this_thread::sleep_for(100ms);
            to_quiet.push_back(until_set(w.first_quiet, [] { voice::silence(); }));
            std::this_thread::sleep_for(50ms);
        }
        std::printf("%8zu %14.1f %18.1f %22.1f\n", chars, median(call), median(to_sound),
                    median(to_quiet));
    }
    Mix_UnregisterEffect(MIX_CHANNEL_POST, watch);
    voice::stop();
}
