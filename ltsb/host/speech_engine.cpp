#include "ltsb/host/speech_engine.hpp"

#include <algorithm>
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace ltsb::host {
namespace {

constexpr const char* voice_name = "pt-br";
// Its definition, inside the data folder.
constexpr const char* voice_file = "/lang/roa/pt-BR";

std::string status_text(espeak_ng_STATUS status) {
    char text[256] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

std::string data_path() {
    const char* path = nullptr;
    espeak_Info(&path);
    return path != nullptr ? path : "(unknown)";
}

// Values below the eSpeak group are errno codes: the data folder or one of its files is missing.
std::string init_failure(espeak_ng_STATUS status) {
    const bool missing = (status & ENS_GROUP_MASK) == ENS_GROUP_ERRNO;
    return std::string(missing ? "espeak-ng data missing at " : "espeak-ng data unusable at ") +
           data_path() + ": " + status_text(status);
}

void initialise() {
    espeak_ng_InitializePath(nullptr); // ESPEAK_DATA_PATH, else the built-in folder
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) throw std::runtime_error(init_failure(status));
}

// An open descriptor, closed with the object.
struct OpenFile {
    int fd;
    explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
};

// Selecting a voice by name makes espeak-ng read every voice file it has (322, 8 ms of the
// start) unless the name is a file's path, and it lower-cases that path first, so the voice's
// own file ("pt-BR") is never found by it. Its open descriptor has a path in lower case.
// Where that file is not found, the name is looked up the usual way.
espeak_ng_STATUS select_voice() {
    const OpenFile definition(data_path() + voice_file);
    if (definition.fd >= 0 &&
        espeak_ng_SetVoiceByFile(("/proc/self/fd/" + std::to_string(definition.fd)).c_str()) ==
            ENS_OK)
        return ENS_OK;
    return espeak_ng_SetVoiceByName(voice_name);
}

void prepare_output() {
    if (const auto status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        status != ENS_OK)
        throw std::runtime_error("espeak-ng output: " + status_text(status));
    if (const auto status = select_voice(); status != ENS_OK)
        throw std::runtime_error(std::string("espeak-ng voice ") + voice_name + ": " +
                                 status_text(status));
}

// One synthesis in progress: where its samples go, and what the sink threw, which must not
// unwind through espeak-ng's C frames.
struct Delivery {
    const SpeechEngine::Sink& sink;
    std::exception_ptr failure;
};

// Runs inside espeak_Synth, on the caller's thread; user_data is the Delivery. Returning 1
// makes espeak-ng abandon the text.
int deliver(short* samples, int count, espeak_EVENT* events) {
    auto* delivery = static_cast<Delivery*>(events->user_data);
    if (delivery == nullptr || samples == nullptr || count <= 0) return 0;
    try {
        delivery->sink(std::span<const std::int16_t>(samples, static_cast<std::size_t>(count)));
        return 0;
    } catch (...) {
        delivery->failure = std::current_exception();
        return 1;
    }
}

// What the first attempt gave: the engine, or why there is none. An engine that failed is not
// tried again, because espeak-ng cannot be terminated twice in one process.
struct Outcome {
    std::unique_ptr<SpeechEngine> engine;
    std::string failure;
};

} // namespace

SpeechEngine::Library::Library() {
    initialise();
}

SpeechEngine::Library::~Library() {
    espeak_Terminate();
}

SpeechEngine::SpeechEngine() {
    prepare_output();
    espeak_SetSynthCallback(deliver);
    rate_ = espeak_ng_GetSampleRate();
}

SpeechEngine& SpeechEngine::instance() {
    static const Outcome outcome = [] {
        try {
            return Outcome{std::unique_ptr<SpeechEngine>(new SpeechEngine), {}};
        } catch (const std::exception& e) {
            return Outcome{nullptr, e.what()};
        }
    }();
    if (!outcome.engine) throw std::runtime_error(outcome.failure);
    return *outcome.engine;
}

void SpeechEngine::synthesize(std::string_view text, const Sink& sink) const {
    // espeak-ng reads up to a NUL: one inside the text is read as a space, so the words after
    // it are spoken too.
    std::string terminated(text);
    std::replace(terminated.begin(), terminated.end(), '\0', ' ');
    const std::lock_guard lock(mutex_);
    Delivery delivery{sink, nullptr};
    const espeak_ERROR result =
        espeak_Synth(terminated.c_str(), terminated.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, &delivery);
    if (delivery.failure) std::rethrow_exception(delivery.failure);
    if (result != EE_OK) throw std::runtime_error("espeak-ng could not speak the text");
}

std::vector<std::int16_t> SpeechEngine::synthesize(std::string_view text) const {
    std::vector<std::int16_t> samples;
    synthesize(text, [&](std::span<const std::int16_t> piece) {
        samples.insert(samples.end(), piece.begin(), piece.end());
    });
    return samples;
}

} // namespace ltsb::host
