#include "ltsb/host/voice.hpp"

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/mixer_open.hpp"
#include "ltsb/host/output_mix.hpp"
#include "ltsb/host/pcm_convert.hpp"
#include "ltsb/host/speech_engine.hpp"
#include "ltsb/host/tones.hpp"
#include "ltsb/host/voice_drain.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace ltsb::host::voice {
namespace {

using Sound = std::shared_ptr<const Pcm>;

constexpr std::size_t batch_seconds = 3;

Sound make_sound(const ToneShape& shape, const AudioLayout& layout) {
    return std::make_shared<const Pcm>(
        convert_pcm(render_tone(shape, layout.freq), layout.freq, layout));
}

// What start() takes and stop() gives back, released in reverse order: the tones, the effect
// (so the audio thread lets go of the queue), then the mixer open.
class Session {
public:
    explicit Session(const SpeechEngine& engine)
        : engine_(engine), output_(mixer_.layout()), beep_(make_sound(beep_tone, mixer_.layout())),
          click_(make_sound(click_tone, mixer_.layout())) {}

    // Long texts are queued in batches while they are still being made, so that their sound
    // starts at once: synthesis and conversion together take about 2 ms per second of speech.
    // A text shorter than a batch goes as one block.
    void speak(std::string_view text) {
        const AudioLayout& layout = mixer_.layout();
        const auto batch =
            static_cast<std::size_t>(layout.freq * layout.frame_bytes()) * batch_seconds;
        PcmConverter converter(engine_.sample_rate(), layout);
        engine_.synthesize(text, [&](std::span<const std::int16_t> piece) {
            converter.put(piece);
            if (converter.available() >= batch) output_.queue_speech(converter.take());
        });
        converter.flush();
        output_.queue_speech(converter.take());
    }
    void silence() { output_.drop_speech(); }
    void beep() { tone(beep_); }
    void click() { tone(click_); }
    const OutputMix& output() const { return output_; }

private:
    // A tone asked for while something is still being said comes after it, so what is heard
    // keeps the order of the calls (a goodbye, then the beep); with nothing said it sounds at
    // once. Queued behind speech, it goes with that speech when the speech is stopped.
    void tone(const Sound& sound) {
        if (output_.speech_pending())
            output_.queue_speech(*sound);
        else
            output_.play(sound);
    }

    const SpeechEngine& engine_;
    MixerOpen mixer_;
    OutputMix output_;
    Sound beep_;
    Sound click_;
};

// Waits until everything given to the output has been played, or for its length and a second
// more when the output stalls; false when Ctrl+C cut the wait short.
bool drain(const OutputMix& output) {
    using namespace std::chrono_literals;
    constexpr auto slice = 20ms; // how soon Ctrl+C is noticed
    const auto deadline = std::chrono::steady_clock::now() + output.time_left() + 1s;
    while (!output.wait_heard(slice)) {
        if (interrupt::requested()) return false;
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    return true;
}

// A program that speaks its last words and returns from main expects them heard: at the end of
// the process the voice plays out what it was given, unless Ctrl+C asked to stop.
struct SessionHolder {
    std::optional<Session> session;
    ~SessionHolder() {
        if (session && !interrupt::requested()) drain(session->output());
    }
};

std::optional<Session>& session() {
    static SessionHolder holder;
    return holder.session;
}

} // namespace

void start() {
    if (session()) return;
    try {
        session().emplace(SpeechEngine::instance());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("voice cannot start: ") + e.what());
    }
}

void stop() {
    session().reset();
}

void speak(std::string_view text) {
    if (session() && !text.empty()) session()->speak(text);
}

void silence() {
    if (session()) session()->silence();
}

void beep() {
    if (session()) session()->beep();
}

void click() {
    if (session()) session()->click();
}

bool speaking() {
    return session() && session()->output().speech_pending();
}

void finish_speech() {
    if (session() && !drain(session()->output())) interrupt::check();
}

} // namespace ltsb::host::voice
