// Key to the first audible sample of the next menu entry reaching the device: the program's own
// menu (criaMenu over the host library, keys read from standard input) on SDL's disk driver
// keeping real time. Down and Up move between the first two entries, each press once the entry
// before has been heard out; the time is taken from writing the key to the first mixed buffer
// holding a sample of at least 1 % of full scale (the disk driver writes that buffer at once).
// Goal: median at most 15 ms.

#include "app/cria_menu.hpp"
#include "ltsb/ltsb.hpp"

#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::int16_t audible = 328; // 1 % of full scale

struct Watch {
    std::atomic<Clock::rep> first_sound{0}; // since last reset to 0
    std::atomic<Clock::rep> last_sound{0};
};

void watch(int, void* stream, int len, void* self) {
    const auto* samples = static_cast<const std::int16_t*>(stream);
    const bool sound = std::any_of(samples, samples + len / 2,
                                   [](std::int16_t s) { return std::abs(s) >= audible; });
    if (!sound) return;
    auto& w = *static_cast<Watch*>(self);
    const auto now = Clock::now().time_since_epoch().count();
    Clock::rep unset = 0;
    w.first_sound.compare_exchange_strong(unset, now);
    w.last_sound.store(now);
}

Clock::time_point at(Clock::rep stamp) {
    return Clock::time_point{Clock::duration{stamp}};
}

// Presses the keys on `keys_fd` and returns each press's time to sound, in ms (-1: no sound).
std::vector<double> press(int keys_fd, Watch& w, int presses) {
    const std::string down = "\x1b[B", up = "\x1b[A";
    std::vector<double> times;
    for (int i = 0; i < presses; ++i) {
        // Quiet for 300 ms: the entry before has been heard out.
        while (Clock::now() - at(w.last_sound.load()) < 300ms)
            std::this_thread::sleep_for(10ms);
        w.first_sound.store(0);
        const std::string& key = i % 2 == 0 ? down : up;
        const auto t0 = Clock::now();
        if (::write(keys_fd, key.data(), key.size()) != static_cast<ssize_t>(key.size())) break;
        const auto deadline = t0 + 2s;
        while (w.first_sound.load() == 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        const auto stamp = w.first_sound.load();
        times.push_back(
            stamp == 0 ? -1 : std::chrono::duration<double, std::milli>(at(stamp) - t0).count());
    }
    [[maybe_unused]] const auto n = ::write(keys_fd, "\x1b", 1); // Escape leaves the menu
    return times;
}

} // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::atoi(argv[1]) : 40;
    int keys[2];
    if (::pipe(keys) != 0 || ::dup2(keys[0], STDIN_FILENO) < 0) return 1;
    const int figures = ::dup(STDOUT_FILENO);
    std::FILE* out = ::fdopen(figures, "w");
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1; // the menu's lines

    ltsb::module();
    ltsb::sintInic(0, "");
    Watch w;
    Mix_RegisterEffect(MIX_CHANNEL_POST, watch, nullptr, &w); // after the voice's effect
    w.last_sound.store(Clock::now().time_since_epoch().count());

    std::vector<double> times;
    std::thread presser([&] { times = press(keys[1], w, presses); });
    const int option = lirato::criaMenu({"conversar", "descrever imagem", "ativar modo voz"});
    presser.join();
    Mix_UnregisterEffect(MIX_CHANNEL_POST, watch);
    ltsb::sintPara();

    std::vector<double> heard;
    std::copy_if(times.begin(), times.end(), std::back_inserter(heard),
                 [](double t) { return t >= 0; });
    std::sort(heard.begin(), heard.end());
    if (heard.empty() || option != 0) {
        std::fprintf(out, "menu: no entry was heard (menu returned %d)\n", option);
        return 0;
    }
    std::fprintf(out,
                 "key to first audible sample at the device, %zu presses (%zu heard): "
                 "median %.1f ms, min %.1f, max %.1f (goal: median <= 15 ms)\n",
                 times.size(), heard.size(), heard[heard.size() / 2], heard.front(), heard.back());
    std::fflush(out);
    std::_Exit(0); // the figures are out; the voice's goodbye-at-exit is not part of them
}
