#pragma once
// Speech recognition: the default microphone, phrase capture, and Google's web recognition.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sr {

// Nothing usable was recognised.
struct UnknownValueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The recognition request failed: an HTTP error status or a connection that cannot be made.
struct RequestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// No recognition key is set (LIRATO_RECOGNITION_KEY): the service would refuse every request.
struct NoKeyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The service's reply cannot be read as a recognition result.
struct ReplyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// There is no default input device, or it cannot be opened, started or read.
struct MicrophoneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A recorded phrase: 16-bit mono samples as captured.
struct AudioData {
    std::vector<std::int16_t> samples;
    int sample_rate = 0;
    int sample_width = 2;
};

// The default input device, open from construction to destruction: one channel, 16-bit, its
// default rate as whole hertz, reads of 1024 frames. Throws MicrophoneError naming the
// missing or failing device.
class Microphone {
public:
    Microphone();
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    int sample_rate() const;
    static constexpr int CHUNK = 1024;
    // Blocks until one chunk of CHUNK frames has been read (an overflow is not an error);
    // raises ltsb::KeyboardInterrupt on Ctrl+C.
    std::vector<std::int16_t> read();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Recognizer {
public:
    double energy_threshold = 300;
    bool dynamic_energy_threshold = true;
    double dynamic_energy_adjustment_damping = 0.15;
    double dynamic_energy_ratio = 1.5;
    double pause_threshold = 0.8;
    double phrase_threshold = 0.3;
    double non_speaking_duration = 0.5;
    std::optional<double> operation_timeout; // none: no time limit

    // Waits, with no time limit, for one phrase from the source and returns it; the threshold
    // it reached while waiting stays in energy_threshold. The detection itself, apart from any
    // device: detect_phrase in sr/listen.hpp.
    AudioData listen(Microphone& source);

    // Sends the phrase as FLAC with the language and the recognition key (settings), in one
    // request with no retry, and blocks until the reply; returns the best transcript, which may
    // be empty. Throws UnknownValueError, RequestError, http::AddressError for an address
    // that is neither https nor loopback, or ReplyError for a reply that cannot be read;
    // Ctrl+C raises ltsb::KeyboardInterrupt. No message holds the key.
    std::string recognize_google(const AudioData& audio, const std::string& language) const;
};

} // namespace sr
