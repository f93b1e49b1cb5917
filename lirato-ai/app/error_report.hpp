#pragma once
// What the user is told when the program ends on an error: one short Portuguese sentence per
// kind of failure, spoken on the error road and written, with the detail, on standard error.
// The one place that maps failures to words.

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lirato {

// What failed, told apart by the error's type (never by its message).
enum class Failure {
    NoModelKey,
    NoRecognitionKey,
    AddressRefused,
    Unreachable,
    ServiceTimeout,
    KeyRefused,
    ModelUnknown,
    QuotaSpent,
    Overloaded,
    RequestRefused,
    ServiceFailed,
    UnreadableReply,
    NoText,
    ImageMissing,
    ImageForbidden,
    ImageNotAFile,
    ImageNotAnImage,
    ImageDamaged,
    ImageTooLarge,
    ImageUnsupported,
    ImageUnreadable,
    NoMicrophone,
    RecognitionFailed,
    NothingToSay,
    SpeechFailed,
    NoSoundOutput,
    SoundFileMissing,
    SoundFailed,
    HistoryNotWritable,
    EndOfInput,
    OutOfMemory,
    Unexpected,
};

// The kind of `error`.
Failure failure_of(const std::exception& error);

// The sentence for a kind: short, Portuguese, ending with a full stop.
std::string_view sentence(Failure failure);

// "lirato-ai: <sentence> Detalhe: <detail>" (or without " Detalhe: ..." when the detail is
// empty), on one line: line breaks become spaces, and every secret is masked in the detail
// wherever it stands as a whole token of key characters (letters, digits, '-', '_'), never
// inside a longer word.
std::string error_line(std::string_view sentence, std::string_view detail,
                       const std::vector<std::string>& secrets);

// Writes the line for `error` (its sentence, its message as the detail) and a line feed to
// `err`, masking the program's access keys.
void report_error(std::ostream& err, const std::exception& error);

// The line for Ctrl+C. On a terminal the cursor may stand after an echoed "^C" or a line half
// typed, so a line feed comes first there.
void report_interrupt(std::ostream& err, bool on_terminal);

// The same for an error that is no std::exception.
void report_unknown(std::ostream& err);

} // namespace lirato
