#pragma once
// Running a script file as a program of its own, without a shell.

#include <string>

namespace ltsb::host {

// Runs the file `path` (no PATH search; argv[0] = `path`, no other arguments) with the
// program's own standard streams and environment, and blocks until it ends. Returns its exit
// status, or 128 + the signal number when a signal ended it. Throws std::runtime_error naming
// the file when it cannot be started; on Ctrl+C the script is killed and reaped, and
// KeyboardInterrupt is thrown.
int run_script(const std::string& path);

} // namespace ltsb::host
