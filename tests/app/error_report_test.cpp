// What the user is told when the program ends on an error.

#include "app/error_report.hpp"
#include "app/historico.hpp"
#include "genai/errors.hpp"
#include "gtts/gtts.hpp"
#include "http/http.hpp"
#include "image/image.hpp"
#include "ltsb/host/input.hpp"
#include "mixer/mixer.hpp"
#include "sr/sr.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

using lirato::Failure;

// Each case rethrows a built exception and catches it as const std::exception&, so failure_of must
// tell the kinds apart from the dynamic type behind a base reference; SCOPED_TRACE names the case
// that fails.
TEST(ErrorReport, EachErrorTypeHasItsKind) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        Failure failure;
    };
    // A service error carries an HTTP status, a status name and an optional reason, and the cases
    // show the status alone does not decide: 400 with reason API_KEY_INVALID is KeyRefused, 400
    // without it RequestRefused, 404 even with an empty name ModelUnknown, and 200
    // UnreadableReply.
    const auto service = [](long status, const char* name, const char* reason = "") {
        return std::make_exception_ptr(genai::ServiceError(status, "x", name, reason));
    };
    // Image open errors carry an errno: ENOENT and ENOTDIR both give ImageMissing, EACCES
    // ImageForbidden, and ENAMETOOLONG, which has no kind of its own, ImageUnreadable.
    const auto image_file = [](int code) {
        return std::make_exception_ptr(PIL::FileOpenError(code, std::generic_category(), "x"));
    };
    // The errno counts only together with the error's type: EACCES inside HistoryError gives
    // HistoryNotWritable, and the last case, a plain system_error with ENOENT, falls to Unexpected
    // instead of ImageMissing.
    const Case cases[] = {
        {"no model key", std::make_exception_ptr(genai::NoApiKeyError("x")), Failure::NoModelKey},
        {"no recognition key", std::make_exception_ptr(sr::NoKeyError("x")),
         Failure::NoRecognitionKey},
        {"address refused", std::make_exception_ptr(http::AddressError("x")),
         Failure::AddressRefused},
        {"unreachable", std::make_exception_ptr(http::ConnectionError("x")), Failure::Unreachable},
        {"time limit", std::make_exception_ptr(http::TimeoutError("x")), Failure::ServiceTimeout},
        {"key not valid", service(400, "INVALID_ARGUMENT", "API_KEY_INVALID"), Failure::KeyRefused},
        {"unauthenticated", service(401, "UNAUTHENTICATED"), Failure::KeyRefused},
        {"permission denied", service(403, "PERMISSION_DENIED"), Failure::KeyRefused},
        {"retired model", service(404, "NOT_FOUND"), Failure::ModelUnknown},
        {"404 without a name", service(404, ""), Failure::ModelUnknown},
        {"quota", service(429, "RESOURCE_EXHAUSTED"), Failure::QuotaSpent},
        {"bad request", service(400, "INVALID_ARGUMENT"), Failure::RequestRefused},
        {"internal", service(500, "INTERNAL"), Failure::ServiceFailed},
        {"success that is no reply", service(200, ""), Failure::UnreadableReply},
        {"overloaded past the budget", std::make_exception_ptr(genai::RetryError("x")),
         Failure::Overloaded},
        {"reply not shaped as one", std::make_exception_ptr(genai::ReplyError("x")),
         Failure::UnreadableReply},
        {"no text", std::make_exception_ptr(genai::NoTextError("x")), Failure::NoText},
        {"request too large", std::make_exception_ptr(genai::RequestTooLargeError("x")),
         Failure::ImageTooLarge},
        {"too many pixels", std::make_exception_ptr(PIL::DecompressionBombError("x")),
         Failure::ImageTooLarge},
        {"image missing", image_file(ENOENT), Failure::ImageMissing},
        {"a file on the way is no folder", image_file(ENOTDIR), Failure::ImageMissing},
        {"image without read right", image_file(EACCES), Failure::ImageForbidden},
        {"name too long", image_file(ENAMETOOLONG), Failure::ImageUnreadable},
        {"not a file", std::make_exception_ptr(PIL::NotAFileError("x")), Failure::ImageNotAFile},
        {"not an image", std::make_exception_ptr(PIL::UnidentifiedImageError("x")),
         Failure::ImageNotAnImage},
        {"damaged", std::make_exception_ptr(PIL::DamagedImageError("x")), Failure::ImageDamaged},
        {"encoded too large", std::make_exception_ptr(PIL::EncodedTooLargeError("x")),
         Failure::ImageTooLarge},
        {"samples no request carries", std::make_exception_ptr(PIL::UnsupportedImageError("x")),
         Failure::ImageUnsupported},
        {"no microphone", std::make_exception_ptr(sr::MicrophoneError("x")), Failure::NoMicrophone},
        {"recognition request", std::make_exception_ptr(sr::RequestError("x")),
         Failure::RecognitionFailed},
        {"recognition reply", std::make_exception_ptr(sr::ReplyError("x")),
         Failure::RecognitionFailed},
        {"nothing to say", std::make_exception_ptr(gtts::NothingToSayError("x")),
         Failure::NothingToSay},
        {"speech service", std::make_exception_ptr(gtts::gTTSError("x")), Failure::SpeechFailed},
        {"no sound output", std::make_exception_ptr(mixer::DeviceError("x")),
         Failure::NoSoundOutput},
        {"sound file", std::make_exception_ptr(mixer::SoundFileError("x")),
         Failure::SoundFileMissing},
        {"music", std::make_exception_ptr(mixer::error("x")), Failure::SoundFailed},
        {"history", std::make_exception_ptr(lirato::HistoryError(EACCES, std::generic_category())),
         Failure::HistoryNotWritable},
        {"end of input", std::make_exception_ptr(ltsb::host::EndOfInput("x")), Failure::EndOfInput},
        {"memory", std::make_exception_ptr(std::bad_alloc()), Failure::OutOfMemory},
        {"any other", std::make_exception_ptr(std::runtime_error("x")), Failure::Unexpected},
        {"a system error of no known layer",
         std::make_exception_ptr(std::system_error(ENOENT, std::generic_category())),
         Failure::Unexpected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(lirato::failure_of(e), c.failure);
        }
    }
}

// Walks every integer from 0 through Unexpected, so the kinds must be numbered one after another
// from 0 with Unexpected last; a kind placed after it would go untested.
TEST(ErrorReport, EveryKindHasItsOwnShortSentence) {
    std::set<std::string_view> seen;
    for (int k = 0; k <= static_cast<int>(Failure::Unexpected); ++k) {
        SCOPED_TRACE(k);
        const std::string_view text = lirato::sentence(static_cast<Failure>(k));
        // insert's second member is false on a repeat, so two kinds sharing one sentence fail
        // here.
        EXPECT_TRUE(seen.insert(text).second) << text;
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '.') << text;
        // size() counts the bytes of the string_view, not its letters.
        EXPECT_LE(text.size(), 90u) << text;
    }
}

// error_line gives "lirato-ai: " and the sentence, then " Detalhe: " and the detail only when the
// detail is non-empty; each \r and each \n becomes one space, so "a\nb\r\nc" turns into "a b  c"
// with two spaces.
TEST(ErrorReport, LineIsOneLineAndNeverShowsAKey) {
    struct Case {
        const char* name;
        std::string detail;
        std::vector<std::string> secrets;
        std::string line;
    };
    // A secret becomes *** only where it stands as a whole token: '=', spaces and parentheses
    // bound a token and '-' does not, so AIzaKEY-2 stays while the bare AIzaKEY is masked; the
    // one-letter secret x masks the lone x but not the x inside nonexistent; an empty secret masks
    // nothing, and the sentence is never searched.
    const Case cases[] = {
        {"plain", "no device", {}, "lirato-ai: Frase. Detalhe: no device"},
        {"no detail", "", {}, "lirato-ai: Frase."},
        {"line breaks", "a\nb\r\nc", {}, "lirato-ai: Frase. Detalhe: a b  c"},
        {"key masked everywhere it stands whole",
         "key=SECRET1 again (SECRET1)",
         {"SECRET1", ""},
         "lirato-ai: Frase. Detalhe: key=*** again (***)"},
        {"a one-letter key leaves words whole",
         "imagem '/nonexistent': x",
         {"x"},
         "lirato-ai: Frase. Detalhe: imagem '/nonexistent': ***"},
        {"a key inside a longer token stays",
         "AIzaKEY-2 AIzaKEY",
         {"AIzaKEY"},
         "lirato-ai: Frase. Detalhe: AIzaKEY-2 ***"},
        {"the sentence is never masked", "a", {"Frase"}, "lirato-ai: Frase. Detalhe: a"},
        {"empty secret ignored", "abc", {""}, "lirato-ai: Frase. Detalhe: abc"},
    };
    // The secrets come as a list, so one call masks several and skips an empty one among them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lirato::error_line("Frase.", c.detail, c.secrets), c.line);
    }
}

// report_error picks the sentence from the exception's kind, here ImageDamaged, takes the detail
// from its message with the line break turned into a space, ends with one '\n' and never prints
// the type name.
TEST(ErrorReport, WritesOneTerminatedLineWithoutTheTypeName) {
    std::ostringstream err;
    lirato::report_error(err, PIL::DamagedImageError("imagem 'a.jpg': falhou\nde novo"));
    EXPECT_EQ(err.str(), "lirato-ai: A imagem está danificada e não pôde ser lida. Detalhe: "
                         "imagem 'a.jpg': falhou de novo\n");
}

// report_interrupt puts a '\n' first only when on_terminal is true, so on a terminal the message
// starts on a fresh line; otherwise the bare line is written.
TEST(ErrorReport, TheInterruptStartsALineOfItsOwnOnATerminal) {
    for (const bool on_terminal : {false, true}) {
        SCOPED_TRACE(on_terminal);
        std::ostringstream err;
        lirato::report_interrupt(err, on_terminal);
        EXPECT_EQ(err.str(),
                  std::string(on_terminal ? "\n" : "") + "lirato-ai: KeyboardInterrupt\n");
    }
}

} // namespace
