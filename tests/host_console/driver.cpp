/*
 * Runs the console driver as a child process and collects what it left behind. run_driver builds
 * argv from the driver path and the steps, and builds an environment copied from this process with
 * LTSB_TRANSCRIPT pointed at a file in a fresh TempDir. posix_spawn file actions tie standard
 * input, output and error to files in the same folder. Once the child ends, the files are read
 * back before the TempDir goes out of scope and removes them.
 */
#include "driver.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

// No standard header declares environ, so it is declared here.
extern char** environ;

namespace host_console_test {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

std::filesystem::path driver_path() {
    return HOST_CONSOLE_DRIVER;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "host_console.XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the string's own buffer is passed.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::file(const std::string& name, const std::string& text,
                                    bool executable) const {
    const auto p = path_ / name;
    // The temporary stream is flushed and closed at the end of this statement, before the
    // permissions change.
    std::ofstream(p, std::ios::binary) << text;
    if (executable)
        std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
    return p;
}

DriverResult run_driver(const std::vector<std::string>& steps, const std::string& input) {
    const TempDir dir;
    const auto in = dir.file("stdin", input);
    const auto out = dir.path() / "stdout";
    const auto err = dir.path() / "stderr";
    const auto transcript = dir.path() / "transcript";

    const std::string program = driver_path().string();
    std::vector<std::string> arg_text{program};
    arg_text.insert(arg_text.end(), steps.begin(), steps.end());
    std::vector<char*> argv;
    // The pointers refer into arg_text, which stays alive and unchanged until the spawn.
    for (auto& a : arg_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_text{"LTSB_TRANSCRIPT=" + transcript.string()};
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string_view(*e).substr(0, 16) != "LTSB_TRANSCRIPT=") env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env_text)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opens run in the child, so its standard input is the regular file holding input, and its
    // output and errors go to the files read back below.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start the driver");
    int status = 0;
    // waitpid is repeated until it reports the child.
    while (waitpid(pid, &status, 0) < 0) {
    }

    DriverResult r;
    // A child killed by a signal is reported as 128 plus the signal number, as shells do.
    r.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    r.out = slurp(out);
    r.err = slurp(err);
    r.transcript = lines_of(slurp(transcript));
    return r;
}

} // namespace host_console_test
