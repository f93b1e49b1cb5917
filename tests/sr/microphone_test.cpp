/*
 * Tests sr::Microphone against an ALSA configuration that the fixture writes. Each capture runs in
 * a forked child, so every configuration is read by a fresh PortAudio. The child writes what its
 * body returned, and its standard error, to files in a temporary directory, and the parent waits
 * and reads both back as a ChildResult. The capture test compares the bytes listen returned with
 * what detect_phrase gives for the same file cut into CHUNK-sized buffers. The other two tests
 * check that a missing device and a SIGINT both leave PortAudio uninitialised.
 */
#include "ltsb/host/interrupt.hpp"
#include "mic_fixture.hpp"
#include "sr/listen.hpp"
#include "sr/sr.hpp"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <portaudio.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Passed to make_mic_phrase by both capture tests.
const std::string PHRASE = "Olá! Qual é a previsão do tempo para amanhã em Belo Horizonte?";

// Owns a fresh directory under the system temporary path for one test and removes it, with its
// contents, on destruction. Copying is deleted so that only one owner ever removes it.
class TempDir {
public:
    TempDir() {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a mutable buffer;
        // the filled-in name is then kept as the path.
        std::string pattern = (fs::temp_directory_path() / "sr-mic-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() { fs::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

struct ChildResult {
    int status = -1; // exit status; 2 when the body threw
    std::string out; // what the body returned, or the message of what it threw
    std::string err; // the child's standard error
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `body` in a forked child under the ALSA configuration `config`: libasound reads
// ALSA_CONFIG_PATH when PortAudio first starts, so each configuration needs a fresh process.
ChildResult in_child(const fs::path& dir, const fs::path& config,
                     const std::function<std::string()>& body) {
    // Fixed file names: calls that share `dir` overwrite each other's files, which is harmless
    // only because waitpid makes calls run one after another.
    const fs::path out = dir / "child.out";
    const fs::path err = dir / "child.err";
    const pid_t pid = ::fork();
    // Child side: route stderr to a file, run the body, store its result or its exception text,
    // then _exit, which skips atexit handlers and static destructors inherited from the test
    // process.
    if (pid == 0) {
        ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        int status = 0;
        std::string result;
        try {
            result = body();
        } catch (const std::exception& e) {
            result = e.what();
            status = 2;
        }
        std::ofstream(out, std::ios::binary) << result;
        ::_exit(status);
    }
    // A child that did not exit normally, for example one killed by a signal, is reported with
    // status -1.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

std::string as_bytes(const std::vector<std::int16_t>& samples) {
    // The raw native-endian bytes, two per sample, so comparing two strings compares every sample.
    return {reinterpret_cast<const char*>(samples.data()), samples.size() * 2};
}

// Whether PortAudio is still initialised in this process: a Microphone that is gone must have
// ended its session.
std::string portaudio_state() {
    // Pa_GetDeviceCount reports paNotInitialized only while no Pa_Initialize is in effect, so
    // "released" means the session was terminated.
    return Pa_GetDeviceCount() == paNotInitialized ? "released" : "held";
}

// What listen must give for this file: the same phrase detection over the file's buffers.
std::vector<std::int16_t> expected_phrase(const std::vector<std::int16_t>& file, int rate) {
    // Hands detect_phrase consecutive CHUNK-sized slices of the file, as the device would deliver
    // them. If detection wants a slice past the end it throws rather than pad, so the fixture must
    // end in enough silence.
    std::size_t at = 0;
    const auto next = [&] {
        if (at + sr::Microphone::CHUNK > file.size())
            throw std::runtime_error("the fixture's silence is too short");
        std::vector<std::int16_t> buffer(file.begin() + static_cast<std::ptrdiff_t>(at),
                                         file.begin() + static_cast<std::ptrdiff_t>(at) +
                                             sr::Microphone::CHUNK);
        at += sr::Microphone::CHUNK;
        return buffer;
    };
    // A default Recognizer, like the one the child listens with, so both runs use the same
    // thresholds.
    return sr::detect_phrase(sr::Recognizer(), rate, sr::Microphone::CHUNK, next).samples;
}

std::size_t loud_samples(const std::vector<std::int16_t>& samples) {
    // A sample counts as loud when its magnitude exceeds 1000.
    return static_cast<std::size_t>(std::count_if(
        samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 1000; }));
}

TEST(Microphone, ListenCapturesTheSpokenPhrase) {
    // Each rate gets its own directory, fixture and child process.
    for (const int rate : {16000, 44100}) {
        SCOPED_TRACE(rate);
        const TempDir dir;
        const sr_testkit::MicPhrase fixture = sr_testkit::make_mic_phrase(dir.path(), PHRASE, rate);

        const ChildResult child = in_child(dir.path(), fixture.alsa_config, [] {
            sr::Microphone microphone;
            sr::Recognizer recognizer;
            const sr::AudioData audio = recognizer.listen(microphone);
            return std::to_string(audio.sample_rate) + " " + std::to_string(audio.sample_width) +
                   "\n" + as_bytes(audio.samples);
        });
        // When the body threw, out holds the exception message, which is shown on failure.
        ASSERT_EQ(child.status, 0) << child.out;
        EXPECT_EQ(child.err, ""); // ALSA kept quiet

        const std::size_t header = child.out.find('\n');
        ASSERT_NE(header, std::string::npos);
        // The header is "<rate> <width>", and the width must be 2 bytes per sample.
        EXPECT_EQ(child.out.substr(0, header), std::to_string(rate) + " 2");
        const std::string captured = child.out.substr(header + 1);
        const std::vector<std::int16_t> expected = expected_phrase(fixture.samples, rate);
        EXPECT_TRUE(captured == as_bytes(expected)) << "the capture differs from the file";
        // The whole phrase is in it, and it ends on the quiet it keeps.
        ASSERT_GT(loud_samples(fixture.samples), 0u);
        EXPECT_EQ(loud_samples(expected), loud_samples(fixture.samples));
        // The trailing non-speaking buffers that detection keeps. With kept = 2, for example, the
        // last 2 * CHUNK samples of the phrase must all be zero.
        const int kept =
            sr::buffer_counts(sr::Recognizer(), rate, sr::Microphone::CHUNK).non_speaking;
        const auto tail = expected.end() - kept * sr::Microphone::CHUNK;
        EXPECT_TRUE(std::all_of(tail, expected.end(), [](std::int16_t s) { return s == 0; }));
    }
}

TEST(Microphone, NoDeviceIsAnErrorNamingIt) {
    const TempDir dir;
    const fs::path config = dir.path() / "none.conf";
    // A configuration with no input device, so the Microphone constructor must fail.
    sr_testkit::write_no_device_config(config);
    const ChildResult child = in_child(dir.path(), config, [] {
        try {
            sr::Microphone microphone;
            return std::string("opened");
        } catch (const sr::MicrophoneError& e) {
            return std::string(e.what()) + "; " + portaudio_state();
        }
    });
    ASSERT_EQ(child.status, 0) << child.out;
    // The error names the missing device, and the failed constructor has already released
    // PortAudio.
    EXPECT_EQ(child.out, "No Default Input Device Available; released");
    EXPECT_EQ(child.err, "");
}

TEST(Microphone, CtrlCDuringCaptureClosesTheDevice) {
    const TempDir dir;
    const sr_testkit::MicPhrase fixture = sr_testkit::make_mic_phrase(dir.path(), PHRASE, 16000);
    const ChildResult child = in_child(dir.path(), fixture.alsa_config, [] {
        // The test expects the SIGINT raised below to surface from listen as
        // ltsb::KeyboardInterrupt instead of ending the child.
        ltsb::interrupt::install();
        std::string outcome;
        try {
            sr::Microphone microphone;
            sr::Recognizer recognizer;
            // One read first, so the stream is open and capturing when the signal arrives.
            microphone.read();
            std::raise(SIGINT);
            recognizer.listen(microphone);
            outcome = "captured";
        } catch (const ltsb::KeyboardInterrupt&) {
            outcome = "interrupted";
        }
        // Read after the Microphone has left scope, so "released" shows that its destructor ended
        // the session during the unwind.
        return outcome + "; " + portaudio_state();
    });
    ASSERT_EQ(child.status, 0) << child.out;
    EXPECT_EQ(child.out, "interrupted; released");
}

} // namespace
