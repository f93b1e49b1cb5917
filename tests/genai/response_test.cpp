/*
 * Checks GenerateContentResponse::text, which reads the single candidate of a parsed reply and
 * joins its text parts with line feeds. Code and its execution results become fenced blocks. When
 * there is no text, it throws NoTextError, with a reason drawn from prompt feedback, finish reason
 * and safety ratings. When the reply has the wrong shape, it throws ReplyError, whose message
 * contains unexpected reply. No exception of the JSON library may escape.
 */
#include "gemini.hpp"
#include "genai/errors.hpp"
#include "genai/genai.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// Parses a body and wraps it; every body given here is valid JSON, so any failure comes from
// text().
genai::GenerateContentResponse response(const std::string& body) {
    return genai::GenerateContentResponse(nlohmann::json::parse(body));
}

TEST(ResponseText, TextPartsOfTheOneCandidateJoinedByLineFeeds) {
    struct Case {
        const char* name;
        std::string body;
        std::string text;
    };
    namespace g = standin::gemini;
    // In the code case, executableCode opens a block with the lowercased language, and each result
    // opens a plain block; the outcome 2 here opens a failed one. Code and output keep their own
    // line feeds before the closing fence.
    const Case cases[] = {
        {"one part", g::text("Olá, tudo bem?").body, "Olá, tudo bem?"},
        {"several parts", g::parts({"primeira", "segunda", "terceira"}).body,
         "primeira\nsegunda\nterceira"},
        {"line breaks and emoji kept", g::text("linha 1\nlinha 2 😀\n").body,
         "linha 1\nlinha 2 😀\n"},
        {"an empty text part", g::text("").body, ""},
        {"code and its result become fenced blocks",
         R"({"candidates":[{"content":{"parts":[{"text":"Veja:"},
             {"executableCode":{"language":"PYTHON","code":"\nprint(1)\n"}},
             {"codeExecutionResult":{"outcome":"OUTCOME_OK","output":"1\n"}},
             {"codeExecutionResult":{"outcome":2,"output":"erro"}}]}}]})",
         "Veja:\n``` python\nprint(1)\n\n```\n```\n1\n\n```\n``` failed\nerro\n```"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(response(c.body).text(), c.text);
    }
}

TEST(ResponseText, EachWayToHoldNoTextIsAClearError) {
    struct Case {
        const char* name;
        std::string body;
        ::testing::Matcher<std::string> message;
    };
    namespace g = standin::gemini;
    // Finish and block reasons may be names or numbers, and the message shows both, as in SAFETY
    // (3). A number past the known names appears as it stands, e.g. 99 or -1 (-1), and a reason of
    // another kind counts as FINISH_REASON_UNSPECIFIED (0). A safety rating field that is missing
    // or of the wrong kind shows ?, and the entry 5, which is not an object, is left out.
    const Case cases[] = {
        {"blocked prompt", g::blocked("SAFETY").body,
         AllOf(HasSubstr("`response.candidates` is empty"), HasSubstr("blocked prompt"),
               HasSubstr("block_reason: SAFETY"))},
        {"blocked prompt, reason as a number", R"({"promptFeedback":{"blockReason":2}})",
         HasSubstr("block_reason: OTHER")},
        {"no candidates", g::no_candidates().body,
         AllOf(HasSubstr("`response.candidates` is empty"), Not(HasSubstr("blocked")))},
        {"two candidates", g::two_candidates("a", "b").body,
         HasSubstr("This response contains multiple candidates")},
        {"empty parts, safety", g::empty_parts("SAFETY").body,
         AllOf(HasSubstr("but none were returned"), HasSubstr("finish_reason is SAFETY (3)"),
               HasSubstr("HARM_CATEGORY_DANGEROUS_CONTENT: HIGH (blocked)"))},
        {"empty parts, stop", g::empty_parts("STOP").body,
         AllOf(HasSubstr("finish_reason is STOP (1)."), Not(HasSubstr("safety_ratings")))},
        {"no content, reason as a number", R"({"candidates":[{"finishReason":4}]})",
         AllOf(HasSubstr("finish_reason is RECITATION (4)"), HasSubstr("copyrighted"))},
        {"no finish reason at all", R"({"candidates":[{}]})",
         HasSubstr("finish_reason is FINISH_REASON_UNSPECIFIED (0)")},
        {"function call", g::non_text_part().body,
         HasSubstr("Could not convert `part.function_call` to text.")},
        {"image part after a text",
         R"({"candidates":[{"content":{"parts":[{"text":"x"},{"inlineData":{"mimeType":"image/png","data":""}}]}}]})",
         HasSubstr("Could not convert `part.inline_data` to text.")},
        {"candidates not a list", R"({"candidates":{}})", HasSubstr("unexpected reply")},
        {"text not a string", R"({"candidates":[{"content":{"parts":[{"text":5}]}}]})",
         HasSubstr("unexpected reply")},
        {"reply not an object", "[]", HasSubstr("unexpected reply")},
        {"a safety rating of the wrong kind",
         R"({"candidates":[{"finishReason":"SAFETY","safetyRatings":[{"category":7}]}]})",
         AllOf(HasSubstr("finish_reason is SAFETY (3)"), HasSubstr("safety_ratings are: [?: ?]."))},
        {"safety ratings of other wrong kinds",
         R"({"candidates":[{"finishReason":"SAFETY","safetyRatings":[)"
         R"({"category":"C","probability":[1],"blocked":"yes"},5,{"blocked":true}]}]})",
         HasSubstr("safety_ratings are: [C: ?, ?: ? (blocked)].")},
        {"an unsigned finish reason", R"({"candidates":[{"finishReason":18446744073709551615}]})",
         HasSubstr("finish_reason is 18446744073709551615 (18446744073709551615).")},
        {"a negative finish reason", R"({"candidates":[{"finishReason":-1}]})",
         HasSubstr("finish_reason is -1 (-1).")},
        {"a finish reason of another kind", R"({"candidates":[{"finishReason":{"a":[]}}]})",
         HasSubstr("finish_reason is FINISH_REASON_UNSPECIFIED (0).")},
        {"a block reason past the list", R"({"promptFeedback":{"blockReason":99}})",
         HasSubstr("block_reason: 99")},
        {"code of the wrong kinds",
         R"({"candidates":[{"content":{"parts":[{"executableCode":{"language":[],"code":1}}]}}]})",
         HasSubstr("unexpected reply")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::string text = response(c.body).text();
            ADD_FAILURE() << "gave a text: " << text;
        } catch (const genai::ReplyError& e) {
            // ReplyError messages must contain unexpected reply and NoTextError messages must not,
            // so each case also checks which kind of failure it is.
            EXPECT_THAT(e.what(), AllOf(c.message, HasSubstr("unexpected reply")));
        } catch (const genai::NoTextError& e) {
            EXPECT_THAT(e.what(), AllOf(c.message, Not(HasSubstr("unexpected reply"))));
        } catch (const nlohmann::json::exception& e) {
            // Reaching here means a field of the wrong type was read without a check.
            ADD_FAILURE() << "the JSON library's own error escaped: " << e.what();
        }
    }
}

} // namespace
