#pragma once
// Text to speech: the spoken MP3 of a text, from Google Translate's speech endpoint
// (settings::tts_url()), with the names and the messages of the gTTS package.

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gtts {

// The service could not be reached, answered with an HTTP error status or sent no audio.
// The message is "<what happened>. Probable cause: <cause>".
struct gTTSError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Nothing of the text is left to be spoken (it is empty, or punctuation and blanks only).
struct NothingToSayError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

class gTTS {
public:
    // Checks the arguments only; sends nothing. Throws NothingToSayError("No text to speak")
    // for an empty text, std::invalid_argument("Language not supported: <lang>").
    gTTS(std::string text, std::string_view lang);

    // Fetches the speech of the whole text, one request per piece in text order over one
    // connection, and writes each piece's MP3 bytes to `fp` as it comes. Blocks with no time
    // limit; Ctrl+C raises ltsb::KeyboardInterrupt. Throws NothingToSayError("No text to
    // send to TTS API") before any request when nothing is left to say, gTTSError when a
    // piece fails (the pieces before it stay written).
    void write_to_fp(std::ostream& fp) const;

private:
    std::string text_;
    std::string lang_;
};

} // namespace gtts
