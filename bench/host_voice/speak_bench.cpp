// The host voice's costs, median of several runs:
// - speak() and the sintWriteln entry: how long the caller waits, for short and long texts;
// - how soon the sound starts and how soon silence() quiets it, measured where the voice's
//   sound leaves the mixer (a second post effect watches the mixed buffers; the device's own
//   latency comes on top);
// - peak memory of a process speaking 100 and 50,000 characters (goal: at most 20 MB more for
//   the long one), each in a child process of its own, with the output keeping real time.
// Reference: espeak-ng alone synthesises 200 characters in about 10-20 ms.

#include "ltsb/host/host.hpp"
#include "ltsb/host/voice.hpp"
#include "ltsb/host/voice_drain.hpp"

#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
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

double ms_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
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

void speak_table() {
    Watch w;
    Mix_RegisterEffect(MIX_CHANNEL_POST, watch, nullptr, &w); // runs after the voice's effect
    std::printf("%8s %14s %18s %22s\n", "chars", "speak() ms", "call to sound ms",
                "silence() to quiet ms");
    for (const std::size_t chars : {20u, 200u, 2000u, 10000u, 50000u}) {
        const std::string text = text_of(chars);
        std::vector<double> call, to_sound, to_quiet;
        for (int run = 0; run < 5; ++run) {
            to_sound.push_back(until_set(w.first_sound, [&] {
                const auto t0 = Clock::now();
                voice::speak(text);
                call.push_back(ms_since(t0));
            }));
            std::this_thread::sleep_for(100ms);
            to_quiet.push_back(until_set(w.first_quiet, [] { voice::silence(); }));
            std::this_thread::sleep_for(50ms);
        }
        std::printf("%8zu %14.3f %18.1f %22.1f\n", chars, median(call), median(to_sound),
                    median(to_quiet));
    }
    Mix_UnregisterEffect(MIX_CHANNEL_POST, watch);
}

// The entry as the program calls it: the text written to standard output (here /dev/null) and
// given to the voice.
void entry_table() {
    ltsb::ModuleObject m("_ltsb");
    ltsb::host::register_voice_entries(m);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    std::printf("%8s %18s\n", "chars", "sintWriteln ms");
    std::fflush(stdout);
    for (const std::size_t chars : {100u, 50000u}) {
        const std::string text = text_of(chars);
        std::vector<double> call;
        for (int run = 0; run < 9; ++run) {
            ::dup2(null, STDOUT_FILENO);
            const auto t0 = Clock::now();
            m.call("sintWriteln", ltsb::Args{text});
            call.push_back(ms_since(t0));
            std::fflush(stdout);
            ::dup2(saved, STDOUT_FILENO);
            m.call("sintPara", ltsb::Args{});
        }
        std::printf("%8zu %18.3f\n", chars, median(call));
        std::fflush(stdout);
    }
    ::close(null);
    ::close(saved);
}

// In a child of its own: speaks `chars` characters for three seconds of real time (the voice
// runs ahead of playback as far as it will), then stops.
int speak_for_a_while(std::size_t chars) {
    voice::start();
    voice::speak(text_of(chars));
    std::this_thread::sleep_for(3s);
    voice::stop();
    return 0;
}

// Peak resident memory (KiB) of this program run as `speak_for_a_while(chars)`.
long child_peak_kib(const char* self, std::size_t chars) {
    const std::string count = std::to_string(chars);
    std::vector<char*> argv{const_cast<char*>(self), const_cast<char*>("--speak"),
                            const_cast<char*>(count.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void memory_table(const char* self) {
    std::vector<long> short_runs, long_runs;
    for (int run = 0; run < 3; ++run) {
        short_runs.push_back(child_peak_kib(self, 100));
        long_runs.push_back(child_peak_kib(self, 50000));
    }
    std::sort(short_runs.begin(), short_runs.end());
    std::sort(long_runs.begin(), long_runs.end());
    const long a = short_runs[1], b = long_runs[1];
    std::printf("peak RSS speaking 100 chars: %ld KiB; 50,000 chars: %ld KiB; "
                "difference %.1f MB (goal <= 20 MB)\n",
                a, b, double(b - a) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--speak")
        return speak_for_a_while(std::stoul(argv[2]));
    voice::start();
    speak_table();
    entry_table();
    voice::stop();
    memory_table(argv[0]);
}
