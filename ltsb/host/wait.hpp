#pragma once
// The one way the host library blocks: on a descriptor, with Ctrl+C watched all along.

namespace ltsb::host {

// Blocks until `fd` is readable (data, end of file or an error to read) or `timeout_ms` has
// passed (-1: no limit). Returns false on the timeout. Throws KeyboardInterrupt when Ctrl+C
// has been pressed, before the call or during it, and installs the SIGINT flag handler first
// so that Ctrl+C reaches the wait instead of ending the process with the terminal raw.
bool wait_readable(int fd, int timeout_ms);

} // namespace ltsb::host
