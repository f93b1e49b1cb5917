// The client as the program uses it, against the stand-in on loopback.

#include "gemini.hpp"
#include "genai/errors.hpp"
#include "genai/genai.hpp"
#include "genai/generate.hpp"
#include "http/http.hpp"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

// The key is distinctive so that a failure message can be checked for never containing it.
const std::string key = "AIzaTEST-key-0123";

class Model : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("GOOGLE_GEMINI_BASE_URL", server.base_url().c_str(), 1);
        genai::configure(key);
    }
    void TearDown() override {
        ::unsetenv("GOOGLE_GEMINI_BASE_URL");
        genai::configure("");
    }
    standin::Server server;
    const std::string path = standin::gemini::path();
};

TEST_F(Model, NamesWithoutASlashAreModels) {
    // A bare name gets the "models/" prefix, and a name that already has a slash is passed through
    // unchanged.
    EXPECT_EQ(genai::GenerativeModel("gemini-flash-latest").model_name(),
              "models/gemini-flash-latest");
    EXPECT_EQ(genai::GenerativeModel("tunedModels/meu").model_name(), "tunedModels/meu");
}

TEST_F(Model, EmptyContentsAreRefusedBeforeAnythingElse) {
    const genai::GenerativeModel model("gemini-flash-latest");
    // The check runs both with a key and without one, which shows that empty contents are rejected
    // before the key is looked at.
    for (const std::string& configured : {key, std::string()}) {
        SCOPED_TRACE(configured.empty() ? "without a key" : "with a key");
        genai::configure(configured);
        // try/catch is used here to check the exact message, which EXPECT_THROW alone would not
        // do.
        try {
            model.generate_content(std::string());
            ADD_FAILURE() << "empty text accepted";
        } catch (const genai::EmptyContentsError& e) {
            EXPECT_STREQ(e.what(), "contents must not be empty");
        }
        EXPECT_THROW(model.generate_content(std::vector<genai::ContentItem>{}),
                     genai::EmptyContentsError);
    }
    // No case reached the server.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Model, WithoutAKeyNothingIsSent) {
    genai::configure("");
    const genai::GenerativeModel model("gemini-flash-latest");
    try {
        model.generate_content("Olá");
        FAIL() << "no error";
    } catch (const genai::NoApiKeyError& e) {
        EXPECT_THAT(e.what(), HasSubstr("API_KEY"));
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Model, EachRequestIsOneUserTurnWithTheKeyInItsHeaderOnOneConnection) {
    server.script(path, {standin::gemini::text("Oi!"), standin::gemini::text("Tchau!")});
    const genai::GenerativeModel model("gemini-flash-latest");
    // Whitespace-only text is not treated as empty: it is sent as is, as the first body shows.
    EXPECT_EQ(model.generate_content("   ").text(), "Oi!");
    EXPECT_EQ(model.generate_content("Olá").text(), "Tchau!");

    const auto seen = server.requests(path);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, R"({"contents":[{"role":"user","parts":[{"text":"   "}]}]})");
    EXPECT_EQ(seen[1].body, R"({"contents":[{"role":"user","parts":[{"text":"Olá"}]}]})");
    EXPECT_EQ(seen[0].headers.at("x-goog-api-key"), key);
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
    EXPECT_EQ(seen[0].query, "");
    // The same client port on both requests shows the connection was reused.
    EXPECT_EQ(seen[0].remote_port, seen[1].remote_port);
}

TEST_F(Model, FailuresNameTheStatusAndNeverTheKey) {
    server.script(path,
                  {standin::gemini::error(400, "INVALID_ARGUMENT", "API key not valid: " + key)});
    const genai::GenerativeModel model("gemini-flash-latest");
    try {
        model.generate_content("Olá");
        FAIL() << "no error";
    } catch (const genai::ServiceError& e) {
        // The key inside the service's own message comes back as "[key]".
        EXPECT_STREQ(e.what(), "400 INVALID_ARGUMENT: API key not valid: [key]");
    }
}

TEST_F(Model, UnavailableIsRetriedThroughTheStandIn) {
    server.script(path, {standin::gemini::unavailable(), standin::gemini::unavailable(),
                         standin::gemini::text("enfim")});
    double now = 0;
    // The clock reads now and the sleep advances it without waiting. The third function returns
    // its cap unchanged, so every wait is exact.
    const genai::retry::Env instant{[&] { return genai::retry::Seconds(now); },
                                    [&](genai::retry::Seconds s) { now += s.count(); },
                                    [](double cap) { return cap; }};
    http::Client client;
    const auto reply =
        genai::generate(client, {server.base_url(), "models/gemini-flash-latest", key},
                        {std::string("Olá")}, instant);
    EXPECT_EQ(genai::GenerateContentResponse(reply).text(), "enfim");
    EXPECT_EQ(server.requests(path).size(), 3u);
    // The two unavailable replies cause two waits, of 1.0 and 1.3 seconds. The third request
    // succeeds, which makes three requests in all.
    EXPECT_DOUBLE_EQ(now, 1.0 + 1.3);
}

} // namespace
