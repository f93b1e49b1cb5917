#include "mixer/music.hpp"

#include "ltsb/host/interrupt.hpp"
#include "mixer/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

namespace mixer::music {
namespace {

// How often a wait looks at Ctrl+C while nothing else wakes it.
constexpr std::chrono::milliseconds interrupt_poll{20};

// The decoder reads the bytes on the audio thread while they play, so they are declared first
// and freed last. The music is halted before it is freed: freeing playing music stops it
// without calling the finished hook, and a waiter would never hear that playback is over.
struct Loaded {
    std::string bytes;
    Mix_Music* music = nullptr;

    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    explicit Loaded(std::string content) : bytes(std::move(content)) {}
    ~Loaded() {
        if (music == nullptr) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
};

// The stream's state. The end of playback comes from the mixer's audio thread, through the
// finished hook, which runs with the mixer's lock held: nothing here calls the mixer while
// holding `mutex`.
struct State {
    std::mutex mutex;
    std::condition_variable finished;
    bool playing = false; // under `mutex`
    std::unique_ptr<Loaded> loaded;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // At exit: the hook is let go before the music is halted, so it never sees a dying state.
    ~State() {
        Mix_HookMusicFinished(nullptr);
        loaded.reset();
    }
};

State& state() {
    static State s;
    return s;
}

void set_playing(bool playing) {
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        s.playing = playing;
    }
    s.finished.notify_all();
}

void on_music_finished() {
    set_playing(false);
}

std::string read_rest(std::istream& in) {
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw error("mixer: cannot read the music");
    return bytes;
}

} // namespace

void load(std::istream& in) {
    auto next = std::make_unique<Loaded>(read_rest(in));
    if (next->bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        throw error("mixer: the music is too large");
    // The old content goes first: halting it must not end the new one.
    state().loaded.reset();
    SDL_RWops* rw = SDL_RWFromConstMem(next->bytes.data(), static_cast<int>(next->bytes.size()));
    if (rw == nullptr) throw error(std::string("mixer: ") + SDL_GetError());
    next->music = Mix_LoadMUS_RW(rw, /*freesrc=*/1);
    if (next->music == nullptr)
        throw error(std::string("mixer: cannot load the music: ") + Mix_GetError());
    state().loaded = std::move(next);
}

void play() {
    const auto& loaded = state().loaded;
    if (!loaded) throw error("mixer: no music loaded");
    Mix_HookMusicFinished(&on_music_finished);
    // Marked before it starts: a very short piece may end before Mix_PlayMusic returns.
    set_playing(true);
    if (Mix_PlayMusic(loaded->music, 0) != 0) {
        set_playing(false);
        throw error(std::string("mixer: cannot play the music: ") + Mix_GetError());
    }
}

bool get_busy() {
    return Mix_PlayingMusic() != 0;
}

void wait() {
    State& s = state();
    while (true) {
        ltsb::interrupt::check();
        {
            std::unique_lock lock(s.mutex);
            if (s.finished.wait_for(lock, interrupt_poll, [&] { return !s.playing; })) return;
        }
        // Outside the lock: the mixer also answers when the hook was never armed.
        if (!get_busy()) return;
    }
}

} // namespace mixer::music
