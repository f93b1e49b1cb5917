/*
 * Speaks a text through Google Translate's speech endpoint. The constructor checks the text and
 * the language. write_to_fp cuts the text into pieces and posts each over one http::Client, then
 * extracts the MP3 from the batchexecute reply and writes it before the next request. Connection
 * failures, error statuses and replies without audio all become gTTSError.
 */
#include "gtts/gtts.hpp"

#include "gtts/batchexecute.hpp"
#include "gtts/langs.hpp"
#include "gtts/tokenizer.hpp"
#include "http/http.hpp"
#include "settings/settings.hpp"

#include <vector>

namespace gtts {
namespace {

// What the service takes from a browser-like client.
const std::vector<std::string> request_headers{
    "Referer: http://translate.google.com/",
    "User-Agent: Mozilla/5.0 (Windows NT 10.0; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/47.0.2526.106 Safari/537.36",
    "Content-Type: application/x-www-form-urlencoded;charset=utf-8",
};

// 403 points to the token, any 5xx to the service, and everything else is Unknown.
std::string probable_cause(long status) {
    if (status == 403) return "Bad token or upstream API changes";
    if (status >= 500) return "Upstream API error. Try again later.";
    return "Unknown";
}

gTTSError status_error(const http::Response& response) {
    return gTTSError(std::to_string(response.status) + " (" + response.reason +
                     ") from TTS API. Probable cause: " + probable_cause(response.status));
}

std::string fetch_piece(http::Client& client, const std::string& url, const std::string& piece,
                        const std::string& lang) {
    http::Response response;
    try {
        response = client.post({url, request_headers, request_body(piece, lang), {}});
    } catch (const http::ConnectionError&) {
        throw gTTSError("Failed to connect. Probable cause: Unknown");
    }
    // A status of 400 or more and a success reply with no audio both report the status, as in "200
    // (OK) from TTS API. Probable cause: Unknown".
    if (response.status >= 400) throw status_error(response);
    auto audio = audio_from_reply(response.body);
    if (!audio) throw status_error(response);
    return std::move(*audio);
}

std::string required(std::string text) {
    if (text.empty()) throw NothingToSayError("No text to speak");
    return text;
}

} // namespace

// The text is checked before the language, so an empty text is reported first.
gTTS::gTTS(std::string text, std::string_view lang)
    : text_(required(std::move(text))), lang_(checked_language(lang)) {}

void gTTS::write_to_fp(std::ostream& fp) const {
    const std::vector<std::string> pieces = tokenize(text_);
    // tokenize can leave nothing of a non-empty text, so this check is separate from the
    // constructor's.
    if (pieces.empty()) throw NothingToSayError("No text to send to TTS API");
    const std::string url = settings::tts_url();
    http::Client client;
    for (const auto& piece : pieces) {
        const std::string audio = fetch_piece(client, url, piece, lang_);
        // A failed write stops before the next piece is requested.
        if (!fp.write(audio.data(), static_cast<std::streamsize>(audio.size())))
            throw std::runtime_error("gtts: cannot write the audio");
    }
}

} // namespace gtts
