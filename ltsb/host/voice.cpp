#include "ltsb/host/voice.hpp"

#include "ltsb/host/interrupt.hpp"
#include "ltsb/host/mixer_open.hpp"
#include "ltsb/host/output_mix.hpp"
#include "ltsb/host/pcm_convert.hpp"
#include "ltsb/host/speaker.hpp"
#include "ltsb/host/speech_engine.hpp"
#include "ltsb/host/tones.hpp"
#include "ltsb/host/voice_drain.hpp"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace ltsb::host::voice {
namespace {

using Sound = std::shared_ptr<const Pcm>;
using namespace std::chrono_literals;

Sound make_sound(const ToneShape& shape, const AudioLayout& layout) {
    return std::make_shared<const Pcm>(
        convert_pcm(render_tone(shape, layout.freq), layout.freq, layout));
}

// What start() takes and stop() gives back. Members go in the reverse order of their making:
// the speaker's thread first (it feeds the output), then the tones, the effect (so the audio
// thread lets go of the queue) and last the mixer open.
class Session {
public:
    explicit Session(const SpeechEngine& engine)
        : output_(mixer_.layout()), beep_(make_sound(beep_tone, mixer_.layout())),
          click_(make_sound(click_tone, mixer_.layout())),
          speaker_(engine, output_, mixer_.layout()) {}

    void speak(std::string_view text) { speaker_.say(std::string(text)); }
    void silence() { speaker_.drop_all(); }
    // A tone asked for while something is still being said comes after it, so what is heard
    // keeps the order of the calls (a goodbye, then the beep); with nothing said it sounds at
    // once. Queued behind speech, it goes with that speech when the speech is stopped.
    void beep() { speaker_.sound(beep_); }
    void click() { speaker_.sound(click_); }
    void note_input() { speaker_.mark(); }
    void keep_last_words() { speaker_.drop_before_mark(); }
    bool speaking() const { return speaker_.busy() || output_.speech_pending(); }

    // Waits until everything given has been made and played, or until the output has mixed
    // nothing for a second (a stalled device); false when Ctrl+C cut the wait short.
    bool drain() const {
        constexpr auto slice = 15ms; // how soon Ctrl+C is noticed: two slices at most
        constexpr auto stalled = 1s;
        auto passes = output_.passes();
        auto moved = std::chrono::steady_clock::now();
        for (;;) {
            if (speaker_.wait_idle(slice) && output_.wait_heard(slice)) return true;
            if (interrupt::requested()) return false;
            const auto now = std::chrono::steady_clock::now();
            if (const auto p = output_.passes(); p != passes) {
                passes = p;
                moved = now;
            } else if (now - moved > stalled) {
                return true;
            }
        }
    }

private:
    MixerOpen mixer_;
    OutputMix output_;
    Sound beep_;
    Sound click_;
    Speaker speaker_;
};

std::optional<Session>& session() {
    static std::optional<Session> held;
    return held;
}

// A program that speaks its last words and returns from main expects them heard: at the end of
// the process they play out, as at sintFim, unless Ctrl+C asked to stop. Registered once the
// engine exists, so this runs before the engine is terminated.
void at_exit() {
    auto& s = session();
    if (s && !interrupt::requested()) {
        s->keep_last_words();
        s->drain();
    }
    s.reset();
}

} // namespace

void start() {
    if (session()) return;
    try {
        const SpeechEngine& engine = SpeechEngine::instance();
        session().emplace(engine);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("voice cannot start: ") + e.what());
    }
    static const bool registered = std::atexit(at_exit) == 0;
    (void)registered;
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

void note_input() {
    if (session()) session()->note_input();
}

bool speaking() {
    return session() && session()->speaking();
}

void finish_speech() {
    if (!session()) return;
    session()->keep_last_words();
    if (!session()->drain()) interrupt::check();
}

} // namespace ltsb::host::voice
