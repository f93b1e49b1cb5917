// CPU used by the main thread while a 10 s answer plays: the blocking wait against a spin on
// get_busy, in the same run, on SDL's dummy driver (real time, no sound card).
// Usage: voice_wait_bench [runs]   (median of `runs` plays of each; default 3)

#include "mixer/mixer.hpp"
#include "mixer/music.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Figures {
    double wall_s = 0;
    double cpu_s = 0; // of the calling thread only: the audio thread decodes either way
    double percent() const { return wall_s > 0 ? 100.0 * cpu_s / wall_s : 0; }
};

double thread_cpu_s() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

Figures play_and(const std::string& mp3, const std::function<void()>& wait) {
    std::istringstream in(mp3);
    mixer::music::load(in);
    mixer::music::play();
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = thread_cpu_s();
    wait();
    const double cpu1 = thread_cpu_s();
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {wall.count(), cpu1 - cpu0};
}

Figures median(std::vector<Figures> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.percent() < b.percent(); });
    return runs[runs.size() / 2];
}

void print(const char* name, const Figures& f) {
    std::printf("  %-28s wall %6.2f s   thread CPU %7.3f s   %6.2f %% of one core\n", name,
                f.wall_s, f.cpu_s, f.percent());
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::ifstream file(ANSWER_MP3, std::ios::binary);
    const std::string mp3{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    try {
        mixer::init();
        std::vector<Figures> waited, spun;
        for (int i = 0; i < runs; ++i) {
            waited.push_back(play_and(mp3, [] { mixer::music::wait(); }));
            spun.push_back(play_and(mp3, [] {
                while (mixer::music::get_busy()) {
                }
            }));
        }
        std::printf("voice: waiting while a 10 s answer plays (median of %d, SDL %s driver)\n",
                    runs, std::getenv("SDL_AUDIODRIVER"));
        print("music::wait (blocking)", median(waited));
        print("spin on get_busy", median(spun));
        std::printf("  goal: the wait <= 2 %% of one core\n");
    } catch (const std::exception& e) {
        std::printf("voice_wait_bench: %s\n", e.what());
    }
    return 0;
}
