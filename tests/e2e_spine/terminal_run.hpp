#pragma once
// Runs the built program on a pseudo-terminal of its own, as in a real console: keys typed there
// go through the terminal's line discipline, so Ctrl+C becomes a real SIGINT.

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace terminal_run {

struct Run {
    std::filesystem::path cwd;        // working directory (holds the sounds)
    std::string ready_text;           // typed once the transcript shows this text spoken...
    std::string keys;                 // ...these bytes, on the terminal
    std::chrono::seconds timeout{60}; // the child is killed after this
};

struct Result {
    int status = -1; // exit status; -1 when killed by a signal or timed out
    bool timed_out = false;
    bool ready_seen = false;        // the ready text was spoken before the program ended
    bool terminal_restored = false; // the terminal's modes after the run equal those before
    std::string err;                // standard error (a pipe, apart from the terminal)
    std::vector<nlohmann::json> transcript;
    std::vector<std::string> texts(const std::string& op) const;
    std::vector<std::string> ops() const;
};

// Standard input and output are the terminal; the environment is the harness's (dummy audio, no
// keys, services nowhere, a transcript file).
Result run(const Run& run);

} // namespace terminal_run
