/*
 * Checks how a request is built. request_body turns an ordered list of parts, text or InlineData,
 * into one user turn of JSON with the data base64-encoded. request_url puts the percent-encoded
 * model name into the path. request_headers carries the key in its own header. Bad text, bodies
 * past genai::max_request_bytes and keys with line breaks are refused with exceptions.
 */
#include "genai/errors.hpp"
#include "genai/request.hpp"

#include <gtest/gtest.h>

namespace {

using genai::InlineData;
using genai::Part;

TEST(RequestBody, OneUserTurnWithThePartsInOrder) {
    struct Case {
        const char* name;
        std::vector<Part> parts;
        std::string body;
    };
    // Parts keep their order and text is not trimmed. Five bytes leave two over and get one pad,
    // while three bytes encode to exactly four characters with none.
    const Case cases[] = {
        {"text",
         {std::string("Olá")},
         R"({"contents":[{"role":"user","parts":[{"text":"Olá"}]}]})"},
        {"blanks are sent as they are",
         {std::string("   ")},
         R"({"contents":[{"role":"user","parts":[{"text":"   "}]}]})"},
        {"quotes, line feed and emoji",
         {std::string("a \"b\"\nc 😀")},
         R"({"contents":[{"role":"user","parts":[{"text":"a \"b\"\nc 😀"}]}]})"},
        {"image first, then its instruction",
         {InlineData{"image/png", "\x89PNG"}, std::string("Descreva a imagem em: pt-br")},
         R"({"contents":[{"role":"user","parts":[{"inlineData":{"mimeType":"image/png","data":"iVBORw=="}},{"text":"Descreva a imagem em: pt-br"}]}]})"},
        {"base64 with one pad",
         {InlineData{"image/jpeg", std::string("\xFF\xD8\xFF\xE0\x00", 5)}},
         R"({"contents":[{"role":"user","parts":[{"inlineData":{"mimeType":"image/jpeg","data":"/9j/4AA="}}]}]})"},
        {"base64 without padding",
         {InlineData{"image/jpeg", std::string("\xFB\xFF\x00", 3)}},
         R"({"contents":[{"role":"user","parts":[{"inlineData":{"mimeType":"image/jpeg","data":"+/8A"}}]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(genai::request_body(c.parts), c.body);
    }
}

TEST(RequestBody, TextThatIsNotUtf8IsRefused) {
    // The lone byte \xE9 is not valid UTF-8, so request_body throws std::invalid_argument.
    EXPECT_THROW(genai::request_body({std::string("caf\xE9")}), std::invalid_argument);
}

TEST(RequestBody, ABodyPastTheServiceLimitIsRefusedBeforeItIsBuilt) {
    const std::string instruction = "Descreva a imagem em: pt-br";
    const auto body_with = [&](std::size_t image_bytes) {
        return genai::request_body(
            {InlineData{"image/png", std::string(image_bytes, 'x')}, instruction});
    };
    // The size of the JSON around an empty image, i.e. everything but the data.
    const std::size_t frame = body_with(0).size();
    // Base64 takes four characters for three bytes: the largest image that fits, exactly.
    const std::size_t fitting = (genai::max_request_bytes - frame) / 4 * 3;
    EXPECT_LE(body_with(fitting).size(), genai::max_request_bytes);
    try {
        // Three more bytes add four characters and pass the limit; the error must name the limit
        // as 20 MiB.
        body_with(fitting + 3);
        FAIL() << "a body past the limit was built";
    } catch (const genai::RequestTooLargeError& e) {
        EXPECT_NE(std::string(e.what()).find("20 MiB"), std::string::npos) << e.what();
    }
    // Text the size of the limit fails as well, since the JSON frame around it pushes the body
    // past the limit.
    EXPECT_THROW(genai::request_body({std::string(genai::max_request_bytes, 'a')}),
                 genai::RequestTooLargeError);
}

TEST(RequestUrl, ModelNameGoesInThePath) {
    EXPECT_EQ(
        genai::request_url("https://generativelanguage.googleapis.com", "models/gemini-1.5-flash"),
        "https://generativelanguage.googleapis.com/v1beta/models/"
        "gemini-1.5-flash:generateContent");
    // A space, ? and # in the model name are percent-encoded so that they stay part of the path.
    EXPECT_EQ(genai::request_url("http://127.0.0.1:8", "models/a b?c#d"),
              "http://127.0.0.1:8/v1beta/models/a%20b%3Fc%23d:generateContent");
}

TEST(RequestHeaders, KeyTravelsInItsOwnHeader) {
    EXPECT_EQ(
        genai::request_headers("AIza-test"),
        (std::vector<std::string>{"Content-Type: application/json", "x-goog-api-key: AIza-test"}));
    try {
        // A line break in the key would start a second header line, so the key is refused, and the
        // error text must not contain it.
        genai::request_headers("AIza-secret\r\nX-Evil: 1");
        FAIL() << "a key with a line break was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).find("AIza-secret"), std::string::npos);
    }
}

} // namespace
