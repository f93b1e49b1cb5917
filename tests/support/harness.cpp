/*
 * Starts the built program as a child process with a rebuilt environment, three pipes for its
 * standard streams and a transcript file in a scratch folder. It then feeds the input and drains
 * both outputs until they close or the timeout fires, and parses the JSON lines the child left in
 * the transcript. run_program forks, exec_child prepares the child side before execve, and pump
 * drives the parent side. WorkDir supplies the working folder, and the transcript helpers pick op
 * names and texts out of the parsed lines.
 */
#include "harness.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harness {
namespace fs = std::filesystem;

namespace {

// Owns one descriptor, with -1 meaning closed; reset closes at most once, so a destructor after
// reset does nothing. Declaring the move constructor leaves it without copies.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(std::exchange(o.fd, -1)) {}
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct Pipe {
    Fd read, write;
    Pipe() {
        int p[2];
        // With close-on-exec set, every pipe end vanishes at execve except those dup2 puts on 0, 1
        // and 2, since dup2 clears that flag on the copy.
        if (::pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        read.fd = p[0];
        write.fd = p[1];
    }
};

fs::path make_temp_dir(const char* prefix) {
    // mkdtemp fills the trailing XXXXXX in place, which is why the string's own buffer is passed.
    std::string templ = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return templ;
}

std::map<std::string, std::string> current_environment() {
    std::map<std::string, std::string> env;
    // Entries without '=' are skipped, and a repeated name keeps its last value.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string_view::npos)
            env[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    return env;
}

// Runs only in the forked child and never returns; each setup failure exits with its own code (126
// chdir, 125 setrlimit, 127 execve), which the parent sees as Result.status. envp points into
// `env`, so that vector must outlive execve.
[[noreturn]] void exec_child(const Run& run, std::vector<std::string> env, int in, int out,
                             int err) {
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setpgid(0, 0); // its own group: Ctrl+C sent to the test never reaches it, and vice versa
    if (::chdir(run.cwd.c_str()) != 0) _exit(126);
    if (run.file_size_limit) {
        // Soft and hard limits are equal, so the child cannot raise its own limit.
        const rlimit limit{*run.file_size_limit, *run.file_size_limit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string program = program_path().string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    _exit(127);
}

// Feeds the input and collects both outputs until both close and the child ends.
void pump(pid_t pid, Fd& in, Fd& out, Fd& err, const Run& run, Result& result) {
    // Each pass waits at most 200 ms or the time left. On timeout the kill goes to the child's
    // group, which setpgid made, and to the pid itself in case it has not yet left the parent's
    // group.
    const auto deadline = std::chrono::steady_clock::now() + run.timeout;
    std::size_t written = 0;
    // Empty input closes standard input at once, so the child reads end of input straight away.
    if (run.input.empty()) in.reset();
    while (out.fd >= 0 || err.fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            break;
        }
        // A closed Fd holds -1, and poll ignores negative entries, so the fixed three slots stay
        // valid as pipes close.
        pollfd fds[3] = {{in.fd, POLLOUT, 0}, {out.fd, POLLIN, 0}, {err.fd, POLLIN, 0}};
        if (::poll(fds, 3, static_cast<int>(std::min<long long>(left.count(), 200))) < 0 &&
            errno != EINTR)
            break;
        if (in.fd >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n =
                ::write(in.fd, run.input.data() + written, run.input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // End of input reaches the child when everything is written, or when a write fails;
            // SIGPIPE is ignored, so a closed reader shows up here as an error.
            if (n < 0 || written == run.input.size()) in.reset();
        }
        // `index` is the slot of that pipe in fds.
        for (auto [fd, sink, index] :
             {std::tuple{&out, &result.out, 1}, std::tuple{&err, &result.err, 2}}) {
            if (fd->fd >= 0 && (fds[index].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buf[4096];
                const ssize_t n = ::read(fd->fd, buf, sizeof buf);
                if (n > 0)
                    sink->append(buf, static_cast<std::size_t>(n));
                else if (n == 0 || errno != EINTR)
                    fd->reset();
            }
        }
    }
    // Closes standard input before waiting, so a child still reading it after an early break gets
    // end of input instead of blocking.
    in.reset();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Any non-exit, including the timeout's SIGKILL, reports -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

WorkDir::WorkDir(bool with_sounds) : path_(make_temp_dir("lirato-e2e-")) {
    if (!with_sounds) return;
    // A sound missing from the data folder is skipped without error.
    for (const char* sound : {"bem.mp3", "new mensage.mp3", "notification.mp3"})
        if (fs::exists(data_dir() / sound)) fs::copy_file(data_dir() / sound, path_ / sound);
}

WorkDir::~WorkDir() {
    std::error_code ec;
    // Gives the owner full access to the folder itself first, so a test that removed permissions
    // does not stop removal; errors go to `ec`, so the destructor never throws.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

fs::path program_path() {
    return LIRATO_PROGRAM;
}
fs::path data_dir() {
    return LIRATO_DATA_DIR;
}

Result run_program(const Run& run) {
    if (run.cwd.empty()) throw std::invalid_argument("harness: Run.cwd is required");
    const fs::path scratch = make_temp_dir("lirato-transcript-");
    const fs::path transcript = scratch / "transcript.jsonl";
    auto env = program_environment(run, transcript);

    Pipe in, out, err;
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) exec_child(run, std::move(env), in.read.fd, out.write.fd, err.write.fd);
    // The parent must close the child's ends, or reads would never see end of file.
    in.read.reset();
    out.write.reset();
    err.write.reset();
    ::signal(SIGPIPE, SIG_IGN);

    Result result;
    pump(pid, in.write, out.read, err.read, run, result);
    result.transcript = read_transcript(transcript);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return result;
}

std::vector<std::string> program_environment(const Run& run, const fs::path& transcript) {
    auto env = current_environment();
    for (const char* name : {"GOOGLE_API_KEY", "GEMINI_API_KEY", "GEMINI_MODEL",
                             "LIRATO_RECOGNITION_KEY", "SDL_DISKAUDIOFILE", "ALSA_CONFIG_PATH"})
        env.erase(name);
    // Port 9 (discard) on loopback: nothing listens, so a request fails at once, never leaves.
    env["GOOGLE_GEMINI_BASE_URL"] = "http://127.0.0.1:9";
    env["LIRATO_RECOGNITION_URL"] = "http://127.0.0.1:9/recognize";
    env["LIRATO_TTS_URL"] = "http://127.0.0.1:9/tts";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["LTSB_TRANSCRIPT"] = transcript.string();
    // run.env overrides the defaults, then run.unset removes names last. With env
    // {SDL_AUDIODRIVER: alsa} and unset {SDL_AUDIODRIVER}, the variable is absent.
    for (const auto& [k, v] : run.env)
        env[k] = v;
    for (const auto& k : run.unset)
        env.erase(k);
    std::vector<std::string> entries;
    for (const auto& [k, v] : env)
        entries.push_back(k + "=" + v);
    return entries;
}

std::vector<nlohmann::json> read_transcript(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        try {
            lines.push_back(nlohmann::json::parse(line));
        } catch (const nlohmann::json::exception&) {
            // Stops at the first unparsable line, so any lines after it are dropped too.
            break; // a line still being written
        }
    }
    return lines;
}

std::vector<std::string> texts(const std::vector<nlohmann::json>& transcript,
                               const std::string& op) {
    std::vector<std::string> out;
    for (const auto& line : transcript)
        if (line.value("op", "") == op && line.contains("text")) out.push_back(line["text"]);
    return out;
}

std::vector<std::string> ops(const std::vector<nlohmann::json>& transcript) {
    std::vector<std::string> out;
    for (const auto& line : transcript)
        out.push_back(line.value("op", ""));
    return out;
}

std::vector<std::string> Result::texts(const std::string& op) const {
    return harness::texts(transcript, op);
}

std::vector<std::string> Result::ops() const {
    return harness::ops(transcript);
}

} // namespace harness
