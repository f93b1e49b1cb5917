#include "ltsb/host/interrupt.hpp"
#include "sr/sr.hpp"

#include <alsa/asoundlib.h>
#include <portaudio.h>
#include <string>

namespace sr {
namespace {

// ALSA reports every PCM it probes on stderr; the user hears the program, not its libraries.
extern "C" void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

MicrophoneError portaudio_error(const std::string& what, PaError code) {
    return MicrophoneError(what + ": " + Pa_GetErrorText(code));
}

// PortAudio from Pa_Initialize to Pa_Terminate (PortAudio counts nested sessions itself).
class PortAudioSession {
public:
    PortAudioSession() {
        snd_lib_error_set_handler(ignore_alsa_message);
        if (const PaError e = Pa_Initialize(); e != paNoError)
            throw portaudio_error("PortAudio cannot start", e);
    }
    ~PortAudioSession() { Pa_Terminate(); }
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
};

struct StreamCloser {
    void operator()(PaStream* stream) const { Pa_CloseStream(stream); }
};
using StreamHandle = std::unique_ptr<PaStream, StreamCloser>;

PaDeviceIndex default_input_device() {
    const PaDeviceIndex device = Pa_GetDefaultInputDevice();
    if (device == paNoDevice) throw MicrophoneError("No Default Input Device Available");
    return device;
}

std::string device_label(const PaDeviceInfo& info) {
    return std::string("the input device \"") + info.name + "\"";
}

// One channel of 16-bit samples in blocking mode, started at once.
StreamHandle open_input(PaDeviceIndex device, const PaDeviceInfo& info, int rate) {
    PaStreamParameters input{};
    input.device = device;
    input.channelCount = 1;
    input.sampleFormat = paInt16;
    input.suggestedLatency = info.defaultLowInputLatency;
    PaStream* raw = nullptr;
    if (const PaError e = Pa_OpenStream(&raw, &input, nullptr, rate, Microphone::CHUNK, paClipOff,
                                        nullptr, nullptr);
        e != paNoError)
        throw portaudio_error("cannot open " + device_label(info), e);
    StreamHandle stream(raw);
    if (const PaError e = Pa_StartStream(raw); e != paNoError)
        throw portaudio_error("cannot start " + device_label(info), e);
    return stream;
}

} // namespace

// Members are made in order and undone in reverse, so a failure at any step releases the rest.
struct Microphone::Impl {
    PortAudioSession session;
    PaDeviceIndex device = default_input_device();
    const PaDeviceInfo& info = *Pa_GetDeviceInfo(device);
    int rate = static_cast<int>(info.defaultSampleRate); // whole hertz, truncated
    StreamHandle stream = open_input(device, info, rate);
};

Microphone::Microphone() : impl_(std::make_unique<Impl>()) {}
Microphone::~Microphone() = default;

int Microphone::sample_rate() const {
    return impl_->rate;
}

std::vector<std::int16_t> Microphone::read() {
    ltsb::interrupt::check();
    std::vector<std::int16_t> buffer(CHUNK);
    const PaError e = Pa_ReadStream(impl_->stream.get(), buffer.data(), CHUNK);
    // An overflow only means some input was lost while we were busy: the phrase goes on.
    if (e != paNoError && e != paInputOverflowed)
        throw portaudio_error("cannot read from " + device_label(impl_->info), e);
    return buffer;
}

} // namespace sr
