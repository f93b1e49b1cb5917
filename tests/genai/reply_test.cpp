/*
 * Checks genai::read_reply, which takes an HTTP status, a reason phrase, a body and an API key,
 * and returns the parsed JSON on success or throws genai::ServiceError. The cases pin the exact
 * error text. When the body carries an error object, the text uses the service's code, status name
 * and message. Otherwise it uses the HTTP status and reason plus a note on why the body could not
 * be used. They also check that the key is shown as [key], that nesting too deep to parse is
 * reported, and that long bodies and messages are shortened.
 */
#include "gemini.hpp"
#include "genai/errors.hpp"
#include "genai/reply.hpp"

#include <gtest/gtest.h>

namespace {

// A 200 reply with a well-formed body comes back as JSON that the caller can index into directly.
TEST(ReadReply, SuccessGivesTheJson) {
    const auto reply = standin::gemini::text("Oi");
    const auto json = genai::read_reply(200, "OK", reply.body, "key");
    EXPECT_EQ(json["candidates"][0]["content"]["parts"][0]["text"], "Oi");
}

// Gives depth opening brackets followed by as many closing ones, e.g. nested(2) is "[[]]", to
// probe how deep parsing may go.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Each case gives what the HTTP layer saw, the body, and the exact what() text; status() must echo
// the HTTP status passed in, even when the text shows a code taken from the body.
TEST(ReadReply, FailuresNameTheStatusAndTheServiceMessage) {
    struct Case {
        const char* name;
        long status;
        const char* reason;
        std::string body;
        std::string message;
    };
    // The key passed to every case, so the masking cases can find it echoed in a body.
    const std::string key = "AIzaFAKE-123";
    // 100 000 levels of nesting inside an error message; the expected text quotes only the first
    // 200 characters of such a body.
    const std::string deep_error = R"({"error":{"message":)" + nested(100'000) + "}}";
    const std::string deep_success = R"({"candidates":)" + nested(100'000) + "}";
    // With error.status present, the prefix is the body's code and status name (400
    // INVALID_ARGUMENT); without it, the HTTP status and reason are used (500 Internal Server
    // Error). Line feeds in a page become spaces. Nesting 126 deep still parses, but with no text
    // message it gives unknown error. A code too large for any status is printed as it stands.
    const Case cases[] = {
        {"unknown model", 404, "Not Found", standin::gemini::not_found("gemini-1.5-flash").body,
         "404 NOT_FOUND: models/gemini-1.5-flash is not found for API version v1beta, or is not "
         "supported for generateContent. Call ListModels to see the list of available models and "
         "their supported methods."},
        {"bad key", 400, "Bad Request",
         R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT","details":[{"@type":"type.googleapis.com/google.rpc.ErrorInfo","reason":"API_KEY_INVALID"}]}})",
         "400 INVALID_ARGUMENT: API key not valid. Please pass a valid API key."},
        {"overloaded", 503, "Service Unavailable", standin::gemini::unavailable().body,
         "503 UNAVAILABLE: The model is overloaded. Please try again later."},
        {"error body without status", 500, "Internal Server Error",
         R"({"error":{"code":500,"message":"boom"}})", "500 Internal Server Error: boom"},
        {"a proxy's HTML page", 502, "Bad Gateway", "<html>\n<b>502</b>\n</html>",
         "502 Bad Gateway: the reply is not JSON: <html> <b>502</b> </html>"},
        {"success that is not JSON", 200, "OK", standin::gemini::malformed().body,
         "200 OK: the reply is not JSON: <html><body>Bad gateway</body></html>"},
        {"success cut short", 200, "OK", R"({"candidates":[{"content":)",
         R"(200 OK: the reply is not JSON: {"candidates":[{"content":)"},
        {"success that is not an object", 200, "OK", "[1,2]", "200 OK: unexpected reply: [1,2]"},
        {"empty failure", 500, "Internal Server Error", "",
         "500 Internal Server Error: the reply is not JSON (empty)"},
        {"the key echoed back is masked", 400, "Bad Request",
         R"({"error":{"code":400,"message":"bad key AIzaFAKE-123","status":"INVALID_ARGUMENT"}})",
         "400 INVALID_ARGUMENT: bad key [key]"},
        {"the key in a page is masked", 403, "Forbidden", "denied for AIzaFAKE-123",
         "403 Forbidden: the reply is not JSON: denied for [key]"},
        {"an error message nested without end", 400, "Bad Request", deep_error,
         "400 Bad Request: the reply nests too deeply: " + deep_error.substr(0, 200)},
        {"a success nested without end", 200, "OK", deep_success,
         "200 OK: the reply nests too deeply: " + deep_success.substr(0, 200)},
        {"an error nested just within the bound", 400, "Bad Request",
         R"({"error":{"code":400,"message":)" + nested(126) + "}}",
         "400 Bad Request: unknown error"},
        {"error members of the wrong kinds", 429, "Too Many Requests",
         R"({"error":{"code":"x","message":{"a":1},"status":7}})",
         "429 Too Many Requests: unknown error"},
        {"an error code past any status", 400, "Bad Request",
         R"({"error":{"code":18446744073709551615,"message":"m","status":"S"}})",
         "18446744073709551615 S: m"},
        {"an error that is not an object", 400, "Bad Request", R"({"error":"nope"})",
         R"(400 Bad Request: unexpected reply: {"error":"nope"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Returning normally is recorded as a failure and the loop moves on to the next case.
            genai::read_reply(c.status, c.reason, c.body, key);
            ADD_FAILURE() << "no error";
        } catch (const genai::ServiceError& e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.status(), c.status);
        }
    }
}

// What the service calls the failure travels with it, so the program can say what failed
// without reading the message.
TEST(ReadReply, FailuresKeepTheServiceNamesForThem) {
    struct Case {
        const char* name;
        standin::Reply reply;
        std::string status_name, reason;
    };
    // status_name comes only from a string error.status, and reason comes from a details entry
    // whose reason is a string. Details that are not a list, entries of other kinds, non-text
    // names and a page that is not JSON all leave the names empty.
    const Case cases[] = {
        {"unknown model", standin::gemini::not_found(), "NOT_FOUND", ""},
        {"bad key", standin::gemini::key_not_valid(), "INVALID_ARGUMENT", "API_KEY_INVALID"},
        {"quota", standin::gemini::error(429, "RESOURCE_EXHAUSTED", "quota"), "RESOURCE_EXHAUSTED",
         ""},
        {"details of other kinds",
         {400,
          R"({"error":{"code":400,"message":"m","status":"X","details":[1,{"@type":"t"},{"reason":7},{"reason":"R"}]}})"},
         "X",
         "R"},
        {"names that are not text",
         {400, R"({"error":{"code":400,"status":4,"details":{"reason":"R"}}})"},
         "",
         ""},
        {"a page", {502, "<html></html>"}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The reason phrase is empty here because only the names taken from the body are
            // checked.
            genai::read_reply(c.reply.status, "", c.reply.body, "key");
            ADD_FAILURE() << "no error";
        } catch (const genai::ServiceError& e) {
            EXPECT_EQ(e.status_name(), c.status_name);
            EXPECT_EQ(e.reason(), c.reason);
        }
    }
}

TEST(ReadReply, TheKeyIsMaskedOnlyWhereItCouldBeOne) {
    struct Case {
        const char* name;
        std::string key, message, shown;
    };
    // The key is replaced only as a whole token. The x inside nonexistent stays, a key spelling
    // key is masked at each occurrence without touching the mask, and AIzaK followed by -2 is kept
    // while AIzaK before a full stop is masked.
    const Case cases[] = {
        {"a one-letter key leaves words whole", "x", "no file /nonexistent for x",
         "400 INVALID_ARGUMENT: no file /nonexistent for [key]"},
        {"a key the mask itself spells", "key", "bad key: key",
         "400 INVALID_ARGUMENT: bad [key]: [key]"},
        {"a key inside a longer token stays", "AIzaK", "AIzaK-2 and AIzaK.",
         "400 INVALID_ARGUMENT: AIzaK-2 and [key]."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The message is wrapped in an error body with status INVALID_ARGUMENT, hence that
            // prefix in every expected text.
            genai::read_reply(
                400, "", standin::gemini::error(400, "INVALID_ARGUMENT", c.message).body, c.key);
            ADD_FAILURE() << "no error";
        } catch (const genai::ServiceError& e) {
            EXPECT_EQ(e.what(), c.shown);
        }
    }
}

TEST(ReadReply, LongBodiesAreCutOnACharacterBoundary) {
    // 199 one-byte letters and then the two-byte é: a cut at 200 bytes would split é, so the
    // excerpt stops after the 199 letters.
    const std::string body = std::string(199, 'a') + "é and much more";
    try {
        genai::read_reply(500, "Internal Server Error", body, "");
        FAIL();
    } catch (const genai::ServiceError& e) {
        EXPECT_EQ(e.what(),
                  "500 Internal Server Error: the reply is not JSON: " + std::string(199, 'a'));
    }
}

TEST(ReadReply, ALongServiceMessageIsCutToOneShortLine) {
    // The JSON escape \n is read as a line feed and shown as a space, and the message is cut to
    // linha, a space and 494 letters, 500 characters in all.
    const std::string message = R"(linha\n)" + std::string(20'000'000, 'a'); // escaped in JSON
    const std::string body =
        R"({"error":{"code":400,"message":")" + message + R"(","status":"INVALID_ARGUMENT"}})";
    try {
        genai::read_reply(400, "Bad Request", body, "");
        FAIL();
    } catch (const genai::ServiceError& e) {
        EXPECT_EQ(e.what(), "400 INVALID_ARGUMENT: linha " + std::string(494, 'a'));
        // The status name is kept whole even though the message was cut.
        EXPECT_EQ(e.status_name(), "INVALID_ARGUMENT");
    }
}

} // namespace
