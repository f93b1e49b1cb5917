// Reading one long line from a pipe, as a program fed by another one does: the writer sends it
// in 4 KiB pieces, so the reader gets it over many reads. The time per megabyte should not grow
// with the line's length. Prints figures; never fails.

#include "ltsb/host/input.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t piece = 4096;
constexpr int runs = 5;

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), piece));
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Milliseconds to read a line of `size` bytes, or a negative figure when it came back wrong.
double read_ms(std::size_t size) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    std::string line(size, 'a');
    for (std::size_t i = 0; i < size; i += 7)
        line[i] = 'x';
    std::thread writer([&] {
        write_all(fds[1], line + "\n");
        ::close(fds[1]);
    });
    ltsb::host::Input input(fds[0], [](std::string_view) {});
    const auto start = Clock::now();
    const bool same = input.read_line() == line;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    writer.join();
    ::close(fds[0]);
    return same ? ms : -1;
}

} // namespace

int main() {
    for (const std::size_t megabytes : {1, 4, 16}) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i)
            ms.push_back(read_ms(megabytes << 20));
        std::sort(ms.begin(), ms.end());
        const double median = ms[ms.size() / 2];
        std::printf("one %2zu MB line from a pipe in %zu-byte writes: %8.2f ms (%.2f ms per MB)\n",
                    megabytes, piece, median, median / static_cast<double>(megabytes));
    }
    return 0;
}
