#pragma once
// End-to-end harness: runs the built program as a user would, with keys and lines on standard
// input, and gives back what the user heard (the host library's transcript), saw and kept.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// A fresh temporary folder holding copies of the program's three sounds; removed with the object.
class WorkDir {
public:
    explicit WorkDir(bool with_sounds = true);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct Run {
    std::string input;                            // bytes on standard input, then end of input
    std::map<std::string, std::string> env;       // added to (or replacing) the environment
    std::vector<std::string> unset;               // names removed from the environment
    std::filesystem::path cwd;                    // working directory (required)
    std::chrono::seconds timeout{60};             // the child is killed after this
    std::optional<std::uint64_t> file_size_limit; // RLIMIT_FSIZE of the child, in bytes
};

struct Result {
    int status = -1; // exit status; -1 when killed by a signal
    bool timed_out = false;
    std::string out, err;                   // standard output and error
    std::vector<nlohmann::json> transcript; // one object per host call, in order
    // The "text" of each transcript line whose "op" is `op`, in order.
    std::vector<std::string> texts(const std::string& op) const;
    // The "op" of each transcript line, in order.
    std::vector<std::string> ops() const;
};

// Runs build/bin/lirato-ai. Unless `run.env` says otherwise: SDL_AUDIODRIVER=dummy, no API keys
// from the caller's environment, GOOGLE_GEMINI_BASE_URL / LIRATO_*_URL pointing nowhere
// reachable, and LTSB_TRANSCRIPT in a temporary file read back into the result.
Result run_program(const Run& run);

// The environment run_program gives the program, as "NAME=value" entries, with the transcript
// going to `transcript` (for runners of its own, such as one on a pseudo-terminal).
std::vector<std::string> program_environment(const Run& run,
                                             const std::filesystem::path& transcript);
// The transcript file's lines; a last line still being written is left out.
std::vector<nlohmann::json> read_transcript(const std::filesystem::path& file);
// The "text" of each line whose "op" is `op`, and the "op" of each line, in order.
std::vector<std::string> texts(const std::vector<nlohmann::json>& transcript,
                               const std::string& op);
std::vector<std::string> ops(const std::vector<nlohmann::json>& transcript);

// Path of the built program and of the repository's data folder.
std::filesystem::path program_path();
std::filesystem::path data_dir();

// Keys as the program reads them on a pipe (the PC form: 0x00 then the code for extended keys).
// Put ESC last in an input: on a pipe, an Escape followed at once by more bytes reads as a
// sequence.
inline constexpr std::string_view DOWN{"\0P", 2};
inline constexpr std::string_view UP{"\0H", 2};
inline constexpr std::string_view HOME{"\0G", 2};
inline constexpr std::string_view END{"\0O", 2};
inline constexpr std::string_view ENTER{"\r", 1};
inline constexpr std::string_view ESC{"\x1b", 1};
inline std::string keys(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (auto p : parts)
        out += p;
    return out;
}

} // namespace harness
