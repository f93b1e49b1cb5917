// startup_measure RUNS INPUT DIR -- COMMAND [ARGS...]
// Runs COMMAND RUNS times in DIR with INPUT as its standard input (its output discarded) and
// prints "<median wall ms> <median peak resident KiB> <failed runs>" on one line. The wall time
// is taken around fork and wait, so it covers the whole life of the process.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample {
    double wall_ms = 0;
    long peak_kib = 0;
    bool ok = false;
};

[[noreturn]] void exec_child(const char* input, const char* dir, char** command) {
    const int in = ::open(input, O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || ::chdir(dir) != 0) _exit(126);
    ::dup2(in, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(command[0], command);
    _exit(127);
}

Sample run_once(const char* input, const char* dir, char** command) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) exec_child(input, dir, command);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return {};
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
    return {wall.count(), usage.ru_maxrss, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::string(argv[4]) != "--") {
        std::fprintf(stderr, "usage: %s RUNS INPUT DIR -- COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> walls;
    std::vector<long> peaks;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const Sample s = run_once(argv[2], argv[3], argv + 5);
        walls.push_back(s.wall_ms);
        peaks.push_back(s.peak_kib);
        if (!s.ok) ++failed;
    }
    std::printf("%.1f %ld %d\n", median(walls), median(peaks), failed);
    return 0;
}
