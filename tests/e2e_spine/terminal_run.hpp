#pragma once
// Runs the built program on a pseudo-terminal of its own, as in a real console: keys typed there
// go through the terminal's line discipline, so Ctrl+C becomes a real SIGINT.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace terminal_run {

struct Run {
    std::filesystem::path cwd;                // working directory (holds the sounds)
    std::string ready_text;                   // typed once the transcript shows this text spoken...
    std::string keys;                         // ...these bytes, on the terminal
    std::chrono::seconds timeout{60};         // the child is killed after this
    std::map<std::string, std::string> env{}; // added to (or replacing) the harness's environment
    // A signal sent to the program once the keys are typed and `signal_when` holds of the
    // transcript so far (always, when not given); 0 for none.
    int signal = 0;
    std::function<bool(const std::vector<nlohmann::json>&)> signal_when{};
    // After the signal the program must end by itself within this; otherwise it is killed and
    // the run counts as timed out.
    std::chrono::seconds after_signal{5};
};

struct Result {
    int status = -1; // exit status; -1 when killed by a signal or timed out
    int signal = 0;  // the signal that ended the program, if one did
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
