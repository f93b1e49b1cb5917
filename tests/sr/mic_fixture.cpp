/*
 * Builds the microphone fixtures by running fixtures.sh under bash with posix_spawnp, one
 * subcommand per helper, and reads back the raw samples it writes. make_mic_phrase chains them:
 * first the phrase file, then an ALSA configuration naming it, then its samples. Both files get
 * absolute paths under the given directory.
 */
#include "mic_fixture.hpp"

#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace sr_testkit {
namespace {

// Runs fixtures.sh with the arguments, without a shell, and waits for it.
void run_fixtures(std::vector<std::string> args) {
    // Puts "bash" and the script path before the subcommand, so args[2] is the subcommand named in
    // the error.
    args.insert(args.begin(), {"bash", LIRATO_SR_FIXTURES_SCRIPT});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start fixtures.sh");
    int status = 0;
    // Anything but a normal exit with status 0, including death by a signal, counts as failure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("fixtures.sh " + args[2] + " failed");
}

std::string seconds(double s) {
    char text[32];
    // Three decimals, e.g. 1.0 becomes "1.000".
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

} // namespace

void make_phrase(const std::filesystem::path& raw, const std::string& text, int rate, double lead,
                 double tail) {
    run_fixtures(
        {"phrase", raw.string(), std::to_string(rate), text, seconds(lead), seconds(tail)});
}

void write_alsa_config(const std::filesystem::path& config, const std::filesystem::path& raw,
                       int rate) {
    run_fixtures({"alsa-config", config.string(), raw.string(), std::to_string(rate)});
}

void write_no_device_config(const std::filesystem::path& config) {
    run_fixtures({"no-device", config.string()});
}

std::vector<std::int16_t> read_raw(const std::filesystem::path& raw) {
    std::ifstream in(raw, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + raw.string());
    // The sample count is the file size halved, so an odd trailing byte is ignored. Bytes are
    // copied in the host's byte order.
    std::vector<std::int16_t> samples(std::filesystem::file_size(raw) / 2);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * 2));
    return samples;
}

MicPhrase make_mic_phrase(const std::filesystem::path& dir, const std::string& text, int rate) {
    MicPhrase phrase{std::filesystem::absolute(dir / "phrase.raw"),
                     std::filesystem::absolute(dir / "asound.conf"),
                     {}};
    // The phrase file must exist before its samples are read back.
    make_phrase(phrase.raw, text, rate);
    write_alsa_config(phrase.alsa_config, phrase.raw, rate);
    phrase.samples = read_raw(phrase.raw);
    return phrase;
}

} // namespace sr_testkit
