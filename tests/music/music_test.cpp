// The music stream on SDL's dummy driver (plays in real time, to nowhere).

#include "ltsb/host/interrupt.hpp"
#include "mixer/mixer.hpp"
#include "mixer/music.hpp"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string tone_bytes() {
    std::ifstream in(TONE_MP3, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void load_bytes(const std::string& bytes) {
    std::istringstream in(bytes);
    mixer::music::load(in);
}

TEST(Music, PlaysUntilTheEndAndTheWaitReturnsThen) {
    load_bytes(tone_bytes());
    EXPECT_FALSE(mixer::music::get_busy()) << "loading does not start it";
    mixer::music::play();
    EXPECT_TRUE(mixer::music::get_busy());
    mixer::music::wait();
    EXPECT_FALSE(mixer::music::get_busy());
    mixer::music::wait(); // nothing playing: returns at once
}

TEST(Music, LoadsFromTheReadPosition) {
    std::stringstream fp;
    fp << tone_bytes();
    fp.seekg(0, std::ios::end);
    EXPECT_THROW(mixer::music::load(fp), mixer::error) << "nothing left to read";
    fp.clear();
    fp.seekg(0);
    mixer::music::load(fp);
    mixer::music::play();
    EXPECT_TRUE(mixer::music::get_busy());
    mixer::music::wait();
}

// The decoder reads the bytes on the audio thread while they play: they must stay alive however
// soon the caller's buffer goes, and when new music replaces playing music. Run under
// AddressSanitizer this catches a stream that reads freed memory.
TEST(Music, OwnsItsBytesForAsLongAsItPlaysThem) {
    {
        auto fp = std::make_unique<std::stringstream>(tone_bytes());
        mixer::music::load(*fp);
        fp.reset();
    }
    mixer::music::play();
    load_bytes(tone_bytes()); // replaces music that is playing
    EXPECT_FALSE(mixer::music::get_busy()) << "the old music was stopped";
    mixer::music::play();
    mixer::music::wait();
    EXPECT_FALSE(mixer::music::get_busy());
}

TEST(Music, RefusesBytesThatAreNotAudio) {
    for (const std::string& bytes :
         {std::string(), std::string("<html>429</html>"), std::string(4096, '\0')}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_THROW(load_bytes(bytes), mixer::error);
    }
    EXPECT_THROW(mixer::music::play(), mixer::error) << "nothing is loaded after a failed load";
}

TEST(Music, CtrlCEndsTheWait) {
    ltsb::interrupt::install();
    load_bytes(tone_bytes());
    mixer::music::play();
    std::raise(SIGINT);
    EXPECT_THROW(mixer::music::wait(), ltsb::KeyboardInterrupt);
    ltsb::interrupt::reset();
    mixer::music::wait();
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    mixer::init();
    return RUN_ALL_TESTS();
}
