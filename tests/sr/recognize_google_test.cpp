#include "flac_reader.hpp"
#include "http/http.hpp"
#include "recognition.hpp"
#include "sr/sr.hpp"
#include "standin.hpp"

#include <cctype>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

namespace recognition = standin::recognition;

// Contains only characters that need no percent-encoding, so it appears in the query unchanged.
constexpr const char* KEY = "test-recognition-key_123";

// Points the recognition settings at a stand-in (or any address) for one test.
class RecognitionSettings {
public:
    // Overwrites both variables for the object's lifetime. The destructor unsets them rather than
    // restoring earlier values, so two alive at once would leave none set after the inner one
    // ends.
    RecognitionSettings(const std::string& url, const std::string& key) {
        ::setenv("LIRATO_RECOGNITION_URL", url.c_str(), 1);
        ::setenv("LIRATO_RECOGNITION_KEY", key.c_str(), 1);
    }
    ~RecognitionSettings() {
        ::unsetenv("LIRATO_RECOGNITION_URL");
        ::unsetenv("LIRATO_RECOGNITION_KEY");
    }
    RecognitionSettings(const RecognitionSettings&) = delete;
    RecognitionSettings& operator=(const RecognitionSettings&) = delete;
};

sr::AudioData phrase(int rate) {
    // Half a second of mono 16-bit samples: rate / 2, for example 8000 at 16000 Hz.
    sr::AudioData audio{std::vector<std::int16_t>(static_cast<std::size_t>(rate) / 2), rate, 2};
    for (std::size_t i = 0; i < audio.samples.size(); ++i)
        audio.samples[i] = static_cast<std::int16_t>((i * 37) % 2000 - 1000);
    return audio;
}

enum class Outcome { Text, Unknown, Request, Unreadable };

// Readable labels, so a failed EXPECT_EQ shows the outcome names rather than enum values.
const char* name_of(Outcome o) {
    switch (o) {
    case Outcome::Text:
        return "a transcript";
    case Outcome::Unknown:
        return "UnknownValueError";
    case Outcome::Request:
        return "RequestError";
    case Outcome::Unreadable:
        return "another error";
    }
    return "?";
}

struct Result {
    Outcome outcome;
    std::string text; // the transcript or the error's message
};

// The two sr errors are caught first; Unreadable collects any other std::exception.
Result recognise(const sr::AudioData& audio) {
    try {
        return {Outcome::Text, sr::Recognizer().recognize_google(audio, "pt-BR")};
    } catch (const sr::UnknownValueError& e) {
        return {Outcome::Unknown, e.what()};
    } catch (const sr::RequestError& e) {
        return {Outcome::Request, e.what()};
    } catch (const std::exception& e) {
        return {Outcome::Unreadable, e.what()};
    }
}

standin::Reply body(std::string text) {
    return {200, std::move(text)};
}

// Percent-escapes may come in either case.
std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(RecognizeGoogle, Replies) {
    struct Case {
        const char* name;
        standin::Reply reply;
        Outcome outcome;
        std::string text; // the transcript, or a part of the error's message
    };
    const Case cases[] = {
        {"a transcript after an empty result", recognition::transcript("olá, tudo bem?"),
         Outcome::Text, "olá, tudo bem?"},
        {"the first alternative, whatever the confidences",
         body(R"({"result":[{"alternative":[{"transcript":"saia da tela","confidence":0.4},)"
              R"({"transcript":"saia da tele","confidence":0.9}],"final":true}]})"),
         Outcome::Text, "saia da tela"},
        {"the first line with a result wins",
         body("\n{\"result\":[]}\n\n{\"result\":[{\"alternative\":[{\"transcript\":\"um\"}]}]}\n"
              "{\"result\":[{\"alternative\":[{\"transcript\":\"dois\"}]}]}\n"),
         Outcome::Text, "um"},
        {"an empty transcript is a transcript", recognition::transcript(""), Outcome::Text, ""},
        {"only an empty result", recognition::nothing(), Outcome::Unknown, ""},
        {"an empty body", body(""), Outcome::Unknown, ""},
        {"a result without alternatives", body(R"({"result":[{"final":true}]})"), Outcome::Unknown,
         ""},
        {"an empty list of alternatives", body(R"({"result":[{"alternative":[]}]})"),
         Outcome::Unknown, ""},
        {"an alternative without a transcript",
         body(R"({"result":[{"alternative":[{"confidence":0.5}]}]})"), Outcome::Unknown, ""},
        {"403", recognition::error(403), Outcome::Request, "recognition request failed: Forbidden"},
        {"500", recognition::error(500), Outcome::Request,
         "recognition request failed: Internal Server Error"},
        {"an HTML page with status 200",
         {200, "<html><body>Sorry...</body></html>", "text/html"},
         Outcome::Unreadable,
         ""},
        {"a line without a result", body(R"({"error":{"code":7}})"), Outcome::Unreadable, ""},
        {"a result that is not a list", body(R"({"result":"ok"})"), Outcome::Unreadable, ""},
        {"a transcript that is not text",
         body(R"({"result":[{"alternative":[{"transcript":42}]}]})"), Outcome::Unreadable, ""},
        {"a result nested without end",
         body(R"({"result":[)" + std::string(20'000, '[') + std::string(20'000, ']') + "]}"),
         Outcome::Unreadable, "nests too deeply"},
        {"a result of the wrong kind before a transcript",
         body("{\"result\":[7]}\n" + recognition::transcript("x").body), Outcome::Unreadable,
         "a result is not an object"},
        {"bytes that are not UTF-8",
         body("{\"result\":[{\"alternative\":[{\"transcript\":\"\xff\"}]}]}"), Outcome::Unreadable,
         ""},
    };
    standin::Server server;
    const RecognitionSettings settings(recognition::url(server), KEY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the script with one reply, which the server repeats until it is
        // replaced.
        server.script(recognition::PATH, {c.reply});
        const Result result = recognise(phrase(16000));
        EXPECT_EQ(name_of(result.outcome), std::string(name_of(c.outcome)));
        // For errors, c.text only has to appear somewhere in the message, and an empty c.text
        // matches any message.
        if (c.outcome == Outcome::Text)
            EXPECT_EQ(result.text, c.text);
        else
            EXPECT_NE(result.text.find(c.text), std::string::npos) << result.text;
        // No outcome, error or transcript, may echo the key.
        EXPECT_EQ(result.text.find(KEY), std::string::npos);
    }
    // The log holds exactly one request per case, so no reply made the client retry.
    EXPECT_EQ(server.requests(recognition::PATH).size(), std::size(cases)); // one each, no retry
}

TEST(RecognizeGoogle, UnreachableServiceIsARequestError) {
    std::string url;
    {
        // The server binds a free port and its destructor stops it, leaving an address that
        // nothing listens on unless another process takes the port meanwhile.
        standin::Server gone; // a port that was just free again
        url = recognition::url(gone);
    }
    const RecognitionSettings settings(url, KEY);
    const Result result = recognise(phrase(16000));
    EXPECT_EQ(name_of(result.outcome), std::string(name_of(Outcome::Request)));
    // rfind(prefix, 0) == 0 is a starts-with check.
    EXPECT_EQ(result.text.rfind("recognition connection failed: ", 0), 0u) << result.text;
    EXPECT_EQ(result.text.find(KEY), std::string::npos);
}

TEST(RecognizeGoogle, PlainHttpOnlyToThisMachine) {
    // The test expects plain http to a host other than this machine to raise http::AddressError,
    // without the key in its message.
    const RecognitionSettings settings("http://www.google.com/speech-api/v2/recognize", KEY);
    try {
        sr::Recognizer().recognize_google(phrase(16000), "pt-BR");
        FAIL() << "a plain http address was used";
    } catch (const http::AddressError& e) {
        EXPECT_EQ(std::string(e.what()).find(KEY), std::string::npos) << e.what();
    }
}

TEST(RecognizeGoogle, RequestCarriesThePhraseTheLanguageAndTheKey) {
    struct Case {
        int rate;
        std::string key;
        std::string encoded_key; // as it appears in the query
    };
    const Case cases[] = {
        {16000, KEY, KEY},
        {44100, "a b+c/d&e=f", "a+b%2bc%2fd%26e%3df"},
    };
    standin::Server server;
    // One script serves both iterations, because its only reply repeats.
    server.script(recognition::PATH, {recognition::transcript("oi")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        const RecognitionSettings settings(recognition::url(server), c.key);
        const sr::AudioData audio = phrase(c.rate);
        ASSERT_EQ(sr::Recognizer().recognize_google(audio, "pt-BR"), "oi");

        // back() is the request this iteration just made.
        const standin::Recorded request = server.requests(recognition::PATH).back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(lower(request.query),
                  lower("client=chromium&lang=pt-BR&key=" + c.encoded_key + "&pFilter=0"));
        // The decoded parameter must give back the key exactly as it was set.
        EXPECT_EQ(request.params.at("key"), c.key);
        EXPECT_EQ(request.headers.at("content-type"),
                  "audio/x-flac; rate=" + std::to_string(c.rate));
        // The body must decode as FLAC holding the same samples at the same rate, mono, 16 bits.
        const sr_testkit::DecodedFlac flac = sr_testkit::decode_flac(request.body);
        EXPECT_EQ(flac.samples, audio.samples);
        EXPECT_EQ(flac.sample_rate, static_cast<unsigned>(c.rate));
        EXPECT_EQ(flac.channels, 1u);
        EXPECT_EQ(flac.bits_per_sample, 16u);
    }
}

} // namespace
