/*
 * Turns an exception that ends the program into one line on an error stream. failure_of sorts it
 * into a Failure kind, sentence looks up that kind's Portuguese words, and error_line joins them
 * with the exception's message, masks the access keys in it and flattens it to one line. Two kinds
 * need the error's fields (the service's status, the image file's error code), so they are worked
 * out before a table of types is tried in order; anything unmatched is Unexpected. report_error
 * runs that whole path, while report_interrupt and report_unknown write the two cases that have no
 * exception message.
 */
#include "app/error_report.hpp"

#include "app/historico.hpp"
#include "genai/errors.hpp"
#include "gtts/gtts.hpp"
#include "http/http.hpp"
#include "image/image.hpp"
#include "ltsb/host/input.hpp"
#include "mixer/mixer.hpp"
#include "settings/mask.hpp"
#include "settings/settings.hpp"
#include "sr/sr.hpp"

#include <array>
#include <cerrno>
#include <new>
#include <utility>

namespace lirato {
namespace {

// What the user hears for each kind: plain words, no type names, a full stop at the end.
constexpr std::array<std::pair<Failure, std::string_view>, 32> sentences{{
    {Failure::NoModelKey, "Falta a chave de acesso do Gemini: defina a variável GOOGLE_API_KEY."},
    {Failure::NoRecognitionKey,
     "Falta a chave do reconhecimento de voz: defina a variável LIRATO_RECOGNITION_KEY."},
    {Failure::AddressRefused,
     "O endereço de um serviço foi recusado: ele precisa começar com https."},
    {Failure::Unreachable, "Não foi possível conectar ao serviço do Gemini."},
    {Failure::ServiceTimeout, "O serviço do Gemini demorou demais para responder."},
    {Failure::KeyRefused, "O serviço do Gemini recusou a chave de acesso."},
    {Failure::ModelUnknown, "O serviço do Gemini não conhece o modelo pedido."},
    {Failure::QuotaSpent, "A cota de uso do Gemini se esgotou."},
    {Failure::Overloaded, "O serviço do Gemini ficou sobrecarregado por tempo demais."},
    {Failure::RequestRefused, "O serviço do Gemini recusou o pedido."},
    {Failure::ServiceFailed, "O serviço do Gemini falhou."},
    {Failure::UnreadableReply, "O serviço do Gemini mandou uma resposta que não pôde ser lida."},
    {Failure::NoText, "O Gemini não deu uma resposta em texto; o pedido pode ter sido bloqueado."},
    {Failure::ImageMissing, "A imagem não foi encontrada."},
    {Failure::ImageForbidden, "Não há permissão para ler a imagem."},
    {Failure::ImageNotAFile, "O caminho indicado não é um arquivo."},
    {Failure::ImageNotAnImage, "O arquivo não é uma imagem conhecida."},
    {Failure::ImageDamaged, "A imagem está danificada e não pôde ser lida."},
    {Failure::ImageTooLarge, "A imagem é grande demais."},
    {Failure::ImageUnsupported, "Este tipo de imagem não pode ser enviado ao Gemini."},
    {Failure::ImageUnreadable, "Não foi possível abrir a imagem."},
    {Failure::NoMicrophone, "Nenhum microfone pôde ser aberto."},
    {Failure::RecognitionFailed, "O serviço de reconhecimento de voz falhou."},
    {Failure::NothingToSay, "A resposta do Gemini não tem nada que possa ser falado."},
    {Failure::SpeechFailed, "O serviço que transforma a resposta em voz falhou."},
    {Failure::NoSoundOutput, "Não foi possível abrir a saída de som."},
    {Failure::SoundFileMissing,
     "Um arquivo de som do programa está faltando ou não pôde ser lido."},
    {Failure::SoundFailed, "Não foi possível tocar o som."},
    {Failure::HistoryNotWritable, "Não foi possível gravar no arquivo histórico.txt."},
    {Failure::EndOfInput, "A entrada de texto terminou."},
    {Failure::OutOfMemory, "Faltou memória."},
    {Failure::Unexpected, "Ocorreu um erro inesperado."},
}};

// True when `error` is a T or derives from it; the pointer form of dynamic_cast gives null on a
// mismatch instead of throwing.
template <typename T> bool is(const std::exception& error) {
    return dynamic_cast<const T*>(&error) != nullptr;
}

// Kinds told by type alone. A derived type comes before its base.
struct ByType {
    // One is<T> check; the first entry whose check passes wins, so the order decides between types
    // that overlap.
    bool (*matches)(const std::exception&);
    Failure failure;
};
// Several types share a kind: request too large, decompression bomb and encoded too large all give
// ImageTooLarge, and sr's request and reply errors both give RecognitionFailed.
constexpr ByType by_type[] = {
    {is<genai::NoApiKeyError>, Failure::NoModelKey},
    {is<sr::NoKeyError>, Failure::NoRecognitionKey},
    {is<http::AddressError>, Failure::AddressRefused},
    {is<http::TimeoutError>, Failure::ServiceTimeout},
    {is<http::ConnectionError>, Failure::Unreachable},
    {is<genai::RetryError>, Failure::Overloaded},
    {is<genai::ReplyError>, Failure::UnreadableReply},
    {is<genai::NoTextError>, Failure::NoText},
    {is<genai::RequestTooLargeError>, Failure::ImageTooLarge},
    {is<PIL::DecompressionBombError>, Failure::ImageTooLarge},
    {is<PIL::EncodedTooLargeError>, Failure::ImageTooLarge},
    {is<PIL::UnsupportedImageError>, Failure::ImageUnsupported},
    {is<PIL::NotAFileError>, Failure::ImageNotAFile},
    {is<PIL::UnidentifiedImageError>, Failure::ImageNotAnImage},
    {is<PIL::DamagedImageError>, Failure::ImageDamaged},
    {is<sr::MicrophoneError>, Failure::NoMicrophone},
    {is<sr::RequestError>, Failure::RecognitionFailed},
    {is<sr::ReplyError>, Failure::RecognitionFailed},
    {is<gtts::NothingToSayError>, Failure::NothingToSay},
    {is<gtts::gTTSError>, Failure::SpeechFailed},
    {is<mixer::DeviceError>, Failure::NoSoundOutput},
    {is<mixer::SoundFileError>, Failure::SoundFileMissing},
    {is<mixer::error>, Failure::SoundFailed},
    {is<HistoryError>, Failure::HistoryNotWritable},
    {is<ltsb::host::EndOfInput>, Failure::EndOfInput},
    {is<std::bad_alloc>, Failure::OutOfMemory},
};

// The service names the failure; the HTTP status stands in when it gives no name.
Failure service_failure(const genai::ServiceError& error) {
    const long status = error.status();
    const std::string& name = error.status_name();
    // Key problems are tested first, so a 403 is KeyRefused and never falls through to the general
    // 4xx RequestRefused.
    if (error.reason() == "API_KEY_INVALID" || status == 401 || status == 403 ||
        name == "UNAUTHENTICATED" || name == "PERMISSION_DENIED")
        return Failure::KeyRefused;
    if (status == 404 || name == "NOT_FOUND") return Failure::ModelUnknown;
    // Names are tested alongside statuses: a 429 with no name gives QuotaSpent, and so does a 400
    // named RESOURCE_EXHAUSTED.
    if (status == 429 || name == "RESOURCE_EXHAUSTED") return Failure::QuotaSpent;
    // Any other 4xx, such as a 400 with no known name, is a refused request.
    if (status >= 400 && status < 500) return Failure::RequestRefused;
    // Every status from 500 up, including any beyond 599, counts as the service failing.
    if (status >= 500) return Failure::ServiceFailed;
    return Failure::UnreadableReply; // a success status whose body is no reply
}

Failure image_open_failure(const PIL::FileOpenError& error) {
    // Chosen by the errno the open reported; ENOTDIR, as in a path through a plain file like
    // foto.png/x, counts as the image not being there.
    switch (error.code().value()) {
    case ENOENT:
    case ENOTDIR:
        return Failure::ImageMissing;
    case EACCES:
    case EPERM:
        return Failure::ImageForbidden;
    // Any other code, such as EMFILE or EIO, gives the generic could-not-open sentence.
    default:
        return Failure::ImageUnreadable;
    }
}

// Read afresh at each report, so the masked keys are whatever settings return at that moment.
std::vector<std::string> access_keys() {
    return {settings::gemini_api_key(), settings::recognition_key()};
}

} // namespace

// ServiceError and FileOpenError are tested before the table because their kind depends on their
// fields, not their type alone.
Failure failure_of(const std::exception& error) {
    if (const auto* service = dynamic_cast<const genai::ServiceError*>(&error))
        return service_failure(*service);
    if (const auto* file = dynamic_cast<const PIL::FileOpenError*>(&error))
        return image_open_failure(*file);
    for (const ByType& entry : by_type)
        if (entry.matches(error)) return entry.failure;
    return Failure::Unexpected;
}

// Linear search over the 32 pairs; a kind with no pair gets the last pair's sentence, the
// Unexpected one.
std::string_view sentence(Failure failure) {
    for (const auto& [kind, text] : sentences)
        if (kind == failure) return text;
    return sentences.back().second;
}

std::string error_line(std::string_view sentence, std::string_view detail,
                       const std::vector<std::string>& secrets) {
    // Only the detail is masked, since the sentence is fixed text. Each secret is applied in turn,
    // so with no secrets the detail passes unchanged.
    std::string shown(detail);
    for (const auto& secret : secrets)
        shown = settings::mask_key(std::move(shown), secret, "***");
    std::string line = "lirato-ai: " + std::string(sentence);
    // An empty detail, as report_unknown passes, leaves the line ending at the sentence's full
    // stop.
    if (!shown.empty()) line += " Detalhe: " + shown;
    // This runs over the joined line, so breaks in either part go; a message "a\r\nb" becomes "a
    // b", with two spaces.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

void report_error(std::ostream& err, const std::exception& error) {
    // Flushed at once, so the line is out even if the program ends right after.
    err << error_line(sentence(failure_of(error)), error.what(), access_keys()) << '\n'
        << std::flush;
}

// Fixed text with no detail, so nothing here needs masking.
void report_interrupt(std::ostream& err, bool on_terminal) {
    if (on_terminal) err << '\n';
    err << "lirato-ai: KeyboardInterrupt\n" << std::flush;
}

void report_unknown(std::ostream& err) {
    // No detail and no secrets: the line is just the prefix and the Unexpected sentence.
    err << error_line(sentence(Failure::Unexpected), "", {}) << '\n' << std::flush;
}

} // namespace lirato
