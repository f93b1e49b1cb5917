// The request body for one piece and the audio in the endpoint's reply.

#include "gtts/batchexecute.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// The body is f.req= followed by percent-encoded JSON whose inner JSON string holds the text. The
// text is therefore escaped once for the inner string and again for the outer one before
// percent-encoding, while / and ~ are left as they are.
TEST(RequestBody, MatchesWhatTheEndpointsClientsSend) {
    struct Case {
        const char* name;
        std::string text;
        std::string body;
    };
    const std::vector<Case> cases{
        {"accents as \\u escapes, spaces and marks percent-encoded", "Olá, mundo!  Tudo bem?",
         "f.req=%5B%5B%5B%22jQ1olc%22%2C%22%5B%5C%22Ol%5C%5Cu00e1%2C%20mundo%21%20%20Tudo%20bem%"
         "3F%5C%22%2C%5C%22pt%5C%22%2Cnull%2C%5C%22null%5C%22%5D%22%2Cnull%2C%22generic%22%5D%5D%"
         "5D&"},
        {"quotes and backslashes escaped twice, surrogate pair, DEL, tab; slash and tilde kept",
         "Diga \"oi\" \\ 1/2 ~ \U0001F600\x7f\t",
         "f.req=%5B%5B%5B%22jQ1olc%22%2C%22%5B%5C%22Diga%20%5C%5C%5C%22oi%5C%5C%5C%22%20%5C%5C%5C%"
         "5C%201/2%20~%20%5C%5Cud83d%5C%5Cude00%5C%5Cu007f%5C%5Ct%5C%22%2C%5C%22pt%5C%22%2Cnull%2C%"
         "5C%22null%5C%22%5D%22%2Cnull%2C%22generic%22%5D%5D%5D&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gtts::request_body(c.text, "pt"), c.body);
    }
}

TEST(AudioFromReply, TakesTheAudioOfTheCallOnly) {
    struct Case {
        const char* name;
        std::string body;
        std::optional<std::string> audio;
    };
    // One compact response line for the call, whose third field is a JSON string holding a list
    // with the base64 audio.
    const std::string call = R"([["wrb.fr","jQ1olc","[\"SUQzBA==\"]\n",null,null,null,"generic"]])";
    // Lines may end in LF, CR LF or a lone CR, and the prefix, length and other lines are ignored.
    // Audio of several calls is joined in order. Only the compact form is matched, so spaced JSON,
    // a null result, empty audio, no call or an empty body all give std::nullopt.
    const std::vector<Case> cases{
        {"framed reply", ")]}'\n\n99\n" + call + "\n25\n[[\"e\",4,null,null,164]]\n", "ID3\x04"},
        {"CR LF line ends", ")]}'\r\n\r\n" + call + "\r\n", "ID3\x04"},
        {"lone CR line ends", ")]}'\r" + call + "\r[[\"di\",4]]", "ID3\x04"},
        {"characters outside base64 skipped", R"([["wrb.fr","jQ1olc","[\"SU\\Qz.BA==\"]\n",null]])",
         "ID3\x04"},
        {"two calls, in order",
         R"([["wrb.fr","jQ1olc","[\"AQI=\"]"]])"
         "\n"
         R"([["wrb.fr","jQ1olc","[\"AwQ=\"]"]])",
         std::string("\x01\x02\x03\x04")},
        {"null result", R"([["wrb.fr","jQ1olc",null,null,null,[3],"generic"]])", std::nullopt},
        {"spaced JSON is not read", R"([["wrb.fr", "jQ1olc", "[\"SUQzBA==\"]"]])", std::nullopt},
        {"empty audio", R"([["wrb.fr","jQ1olc","[\"\"]"]])", std::nullopt},
        {"no call at all", ")]}'\n\n[[\"di\",42]]\n", std::nullopt},
        {"empty body", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gtts::audio_from_reply(c.body), c.audio);
    }
}

} // namespace
