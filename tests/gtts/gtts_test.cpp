// gTTS against the stand-in endpoint: the pieces' requests, their audio, and the errors.

#include "gtts/batchexecute.hpp"
#include "gtts/gtts.hpp"
#include "tts.hpp"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A text the service takes in four pieces.
const std::string four_pieces =
    "Primeira parte da resposta. Segunda parte, com mais palavras! " + std::string(80, 'x');
// The pieces four_pieces should be cut into, in order; each request body is compared with
// request_body of the matching piece.
const std::vector<std::string> its_pieces{"Primeira parte da resposta", "Segunda parte",
                                          "com mais palavras!", std::string(80, 'x')};
// A text the service takes in two pieces.
const std::string two_pieces = "Parte um. " + std::string(95, 'y');

// Runs f and returns the what() text of an exception of type E, or (no error) if none is thrown;
// exceptions of other types pass through.
template <typename E> std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(no error)";
}

class GttsTest : public ::testing::Test {
protected:
    // The fixture's server exists before SetUp runs, and the client is pointed at it through
    // LIRATO_TTS_URL.
    void SetUp() override { point_at(standin::tts::url(server)); }
    // Removing the variable keeps one test's URL from reaching later tests.
    void TearDown() override { unsetenv("LIRATO_TTS_URL"); }
    // Overwrites any earlier value, so a single case can move the client to another server.
    static void point_at(const std::string& url) { setenv("LIRATO_TTS_URL", url.c_str(), 1); }

    standin::Server server;
};

TEST_F(GttsTest, FetchesThePiecesInOrderOverOneConnection) {
    // Each piece's "audio" names the piece, so the buffer shows what came back in what order.
    server.handle(standin::tts::PATH, [](const standin::Recorded& r) {
        // Each piece's audio echoes its text in angle brackets, so the written stream shows which
        // replies came back and in what order.
        return standin::tts::audio("<" + standin::tts::piece(r).text + ">");
    });
    std::stringstream fp;
    gtts::gTTS(four_pieces, "pt").write_to_fp(fp);

    EXPECT_EQ(fp.str(), "<Primeira parte da resposta><Segunda parte><com mais palavras!><" +
                            std::string(80, 'x') + ">");
    const auto requests = server.requests(standin::tts::PATH);
    ASSERT_EQ(requests.size(), its_pieces.size());
    std::set<int> ports;
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].headers.at("content-type"),
                  "application/x-www-form-urlencoded;charset=utf-8");
        EXPECT_EQ(requests[i].body, gtts::request_body(its_pieces[i], "pt"));
        ports.insert(requests[i].remote_port);
    }
    // Every request came from the same remote port, which shows that a single connection was
    // reused.
    EXPECT_EQ(ports.size(), 1u) << "one connection, reused";
}

TEST_F(GttsTest, SendsTheLanguageCodeTheServiceTakes) {
    server.script(standin::tts::PATH, {standin::tts::audio("mp3")});
    std::stringstream fp;
    gtts::gTTS("Olá", "pt-BR").write_to_fp(fp);
    ASSERT_EQ(server.requests().size(), 1u);
    // The region is dropped, so pt-BR reaches the service as pt.
    EXPECT_EQ(standin::tts::piece(server.requests()[0]).lang, "pt");
}

TEST_F(GttsTest, FailedPieceIsAnErrorInTheServicesWords) {
    struct Case {
        standin::Reply second_reply;
        std::string message;
    };
    // The first piece succeeds and the second gets the case's reply. The message gives the status,
    // its reason phrase and a probable cause: the token for 403, the upstream service for 500 and
    // 503, and Unknown otherwise, including a 200 without audio.
    const std::vector<Case> cases{
        {standin::tts::error(403),
         "403 (Forbidden) from TTS API. Probable cause: Bad token or upstream API changes"},
        {standin::tts::error(404), "404 (Not Found) from TTS API. Probable cause: Unknown"},
        {standin::tts::error(429), "429 (Too Many Requests) from TTS API. Probable cause: Unknown"},
        {standin::tts::error(500), "500 (Internal Server Error) from TTS API. Probable cause: "
                                   "Upstream API error. Try again later."},
        {standin::tts::error(503), "503 (Service Unavailable) from TTS API. Probable cause: "
                                   "Upstream API error. Try again later."},
        {standin::tts::no_audio(), "200 (OK) from TTS API. Probable cause: Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh server per case keeps the replies scripted for one case from reaching another.
        standin::Server one;
        point_at(standin::tts::url(one));
        one.script(standin::tts::PATH, {standin::tts::audio("first"), c.second_reply});
        std::stringstream fp;
        const gtts::gTTS tts(two_pieces, "pt");
        EXPECT_EQ(message_of<gtts::gTTSError>([&] { tts.write_to_fp(fp); }), c.message);
        // Audio already written for earlier pieces is not rolled back when a later piece fails.
        EXPECT_EQ(fp.str(), "first") << "the piece before the failure stays written";
    }
}

TEST_F(GttsTest, UnreachableServiceIsAnError) {
    // The test relies on nothing answering on port 1 of the loopback address.
    point_at("http://127.0.0.1:1" + standin::tts::PATH);
    std::stringstream fp;
    const gtts::gTTS tts("Olá", "pt");
    EXPECT_EQ(message_of<gtts::gTTSError>([&] { tts.write_to_fp(fp); }),
              "Failed to connect. Probable cause: Unknown");
}

TEST_F(GttsTest, RefusesBeforeAnyRequest) {
    struct Case {
        std::string text;
        std::string lang;
        std::string message;
    };
    // An empty text is refused before the language is looked at, as the xx case shows, while PT
    // and pt-br-x are not accepted. Text that cuts into no pieces gives its own message as
    // NothingToSayError, which is also caught as std::invalid_argument.
    const std::vector<Case> cases{
        {"", "pt", "No text to speak"},
        {"", "xx", "No text to speak"},
        {"Olá", "PT", "Language not supported: PT"},
        {"Olá", "pt-br-x", "Language not supported: pt-br-x"},
        {"   ", "pt", "No text to send to TTS API"},
        {"...!!! ,;", "pt", "No text to send to TTS API"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + "/" + c.lang);
        std::stringstream fp;
        EXPECT_EQ(
            message_of<std::invalid_argument>([&] { gtts::gTTS(c.text, c.lang).write_to_fp(fp); }),
            c.message);
        if (c.message.starts_with("No text")) {
            EXPECT_THROW(gtts::gTTS(c.text, c.lang).write_to_fp(fp), gtts::NothingToSayError);
        }
    }
    // No case may reach the server.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
