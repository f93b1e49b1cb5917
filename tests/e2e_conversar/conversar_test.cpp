// The typed conversation as a user meets it: option 1 in the menu, lines typed, answers heard,
// records kept; the generative-model service is the stand-in.

#include "gemini.hpp"
#include "harness.hpp"
#include "standin.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace gemini = standin::gemini;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A distinctive key value: wherever it turns up in output, transcript or history, it can only have
// come from this constant.
const std::string key = "AIzaE2E-fake-key-5309";
const std::string history_name = "histórico.txt";
const std::string prompt = "Digite a mensagem.";
const std::string goodbye = "Até a próxima!";

// The exact request body for one line: only this turn, with no earlier exchanges; the line is
// pasted in without JSON escaping, so callers pass lines free of quotes and backslashes.
std::string body_for(const std::string& line) {
    return R"({"contents":[{"role":"user","parts":[{"text":")" + line + R"("}]}]})";
}

// A history record as the program appends it: the headings "Usuário." and "IA." each on their own
// line, every line ending in '\n', and no separator between records.
std::string record(const std::string& line, const std::string& answer) {
    return "Usuário.\n" + line + "\nIA.\n" + answer + "\n";
}

// Every test gets its own server and working folder, so scripts, requests and the history file
// never carry over from one test to the next.
class Conversa : public ::testing::Test {
protected:
    // Enter on the first option ("conversar"), then the typed lines; end of input after them.
    harness::Result run(const std::string& lines, bool with_key = true) const {
        harness::Run r;
        // The Enter picks the menu's first option; the lines follow, and input ends after them,
        // which the program meets as end of input.
        r.input = std::string(harness::ENTER) + lines;
        r.env = {{"GOOGLE_GEMINI_BASE_URL", server.base_url()}};
        // with_key false does not set GOOGLE_API_KEY for the run.
        if (with_key) r.env["GOOGLE_API_KEY"] = key;
        // The program runs in the test folder, so the history file is written there.
        r.cwd = dir.path();
        return harness::run_program(r);
    }

    std::optional<std::string> history() const {
        std::ifstream in(dir / history_name, std::ios::binary);
        // nullopt when the file was never created, which keeps that case apart from an empty file.
        if (!in) return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    standin::Server server;
    harness::WorkDir dir;
    // The request path for the default model; cases that name another model build their own.
    const std::string path = gemini::path();
};

// The host calls from the first prompt of the conversation on, as "op" or "op text".
std::vector<std::string> conversation_calls(const harness::Result& result) {
    std::vector<std::string> calls;
    // Each transcript entry has an op and may have a text; a text that is present but empty still
    // adds a space, hence "sintReadln " for an empty line.
    for (const auto& line : result.transcript) {
        std::string call = line.value("op", "");
        if (line.contains("text")) call += " " + line["text"].get<std::string>();
        calls.push_back(call);
    }
    // Menu speech before the first prompt is dropped; if the prompt never came, find gives end and
    // the list is empty.
    const auto first = std::find(calls.begin(), calls.end(), "sintWriteln " + prompt);
    return {first, calls.end()};
}

// The error road: what failed is heard, then the goodbye, then sintFim; standard error holds
// one line, the same sentence with the detail, which names `what`; status 1.
void expect_error_road(const harness::Result& result, const std::string& sentence,
                       const std::string& what) {
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 1);
    // Exactly one newline: the report is one terminated line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // rfind from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(result.err.rfind("lirato-ai: " + sentence + " Detalhe: ", 0), 0u) << result.err;
    EXPECT_THAT(result.err, HasSubstr(what));
    const auto calls = conversation_calls(result);
    // ASSERT rather than EXPECT stops the check before indexing a list shorter than three.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "sintWriteln " + sentence);
    EXPECT_EQ(calls[calls.size() - 2], "sintWriteln " + goodbye);
    EXPECT_EQ(calls.back(), "sintFim");
}

// An empty line leaves the chat: the goodbye and sintFim, nothing on standard error, status 0.
void expect_way_out(const harness::Result& result) {
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const auto calls = conversation_calls(result);
    ASSERT_GE(calls.size(), 3u);
    // The last read is the empty line, and nothing comes between it and the goodbye.
    EXPECT_EQ(calls[calls.size() - 3], "sintReadln ");
    EXPECT_EQ(calls[calls.size() - 2], "sintWriteln " + goodbye);
    EXPECT_EQ(calls.back(), "sintFim");
}

TEST_F(Conversa, OneExchangeIsHeardAndKept) {
    server.script(path, {gemini::text("Olá! Como posso ajudar?")});
    const auto result = run("Olá\n\n");

    // One full exchange, then the empty line: prompt, sintClek, read, answer, prompt again,
    // sintClek, empty read, goodbye, sintFim.
    const std::vector<std::string> expected = {"sintWriteln " + prompt,
                                               "sintClek",
                                               "sintReadln Olá",
                                               "sintWriteln Olá! Como posso ajudar?",
                                               "sintWriteln " + prompt,
                                               "sintClek",
                                               "sintReadln ",
                                               "sintWriteln " + goodbye,
                                               "sintFim"};
    EXPECT_THAT(conversation_calls(result), ElementsAreArray(expected));
    const auto seen = server.requests(path);
    ASSERT_EQ(seen.size(), 1u);
    // The body holds the typed line alone, and the key travels in the x-goog-api-key header.
    EXPECT_EQ(seen[0].body, body_for("Olá"));
    EXPECT_EQ(seen[0].headers.at("x-goog-api-key"), key);
    // The history holds exactly one record; the empty line that ended the chat adds nothing to it.
    EXPECT_EQ(history(), "Usu\xC3\xA1rio.\nOl\xC3\xA1\nIA.\nOl\xC3\xA1! Como posso ajudar?\n");
    expect_way_out(result);
}

TEST_F(Conversa, TwoExchangesAreTwoIndependentRequestsAndTwoRecords) {
    server.script(path, {gemini::text("Primeira."), gemini::text("Segunda.")});
    const auto result = run("Oi\nOi\n\n");

    const auto seen = server.requests(path);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, body_for("Oi"));
    // Identical bodies for the second "Oi" show that no earlier turn is sent along.
    EXPECT_EQ(seen[1].body, body_for("Oi"));
    EXPECT_EQ(seen[0].remote_port, seen[1].remote_port); // one connection, kept
    EXPECT_EQ(history(), record("Oi", "Primeira.") + record("Oi", "Segunda."));
    expect_way_out(result);
}

TEST_F(Conversa, AnswersAreHeardWholeAndStoredAsTheyCame) {
    struct Case {
        const char* name;
        std::string line, answer;
        std::optional<std::string> before; // what the history file held already
    };
    // None of these inputs ends with an empty line, so every run ends on end of input and takes
    // the error road after its record is kept.
    const Case cases[] = {
        {"several lines", "Liste três cores", "Azul\nVerde\nAmarelo", std::nullopt},
        {"emoji", "Me anime", "Claro! 😀👍", std::nullopt},
        {"blanks are a message", "   ", "Você enviou espaços.", std::nullopt},
        {"an earlier file is kept", "Olá", "Oi!", "Usuário:\n/tmp/foto.png\nIA:\nUma foto.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::Server service;
        harness::WorkDir folder;
        if (c.before) std::ofstream(folder / history_name, std::ios::binary) << *c.before;
        service.script(gemini::path(), {gemini::text(c.answer)});
        harness::Run r;
        r.input = std::string(harness::ENTER) + c.line + "\n";
        r.env = {{"GOOGLE_GEMINI_BASE_URL", service.base_url()}, {"GOOGLE_API_KEY", key}};
        r.cwd = folder.path();
        const auto result = harness::run_program(r);

        const auto heard = result.texts("sintWriteln");
        // Counted as one element, a multi-line answer was spoken in a single sintWriteln, not line
        // by line.
        EXPECT_EQ(std::count(heard.begin(), heard.end(), c.answer), 1);
        std::ifstream in(folder / history_name, std::ios::binary);
        std::ostringstream kept;
        kept << in.rdbuf();
        // An existing file is appended to, whatever its layout, and the answer is stored byte for
        // byte.
        EXPECT_EQ(kept.str(), c.before.value_or("") + record(c.line, c.answer));
        expect_error_road(result, "A entrada de texto terminou.", "fim da entrada");
    }
}

TEST_F(Conversa, AnOverloadedServiceIsAskedAgain) {
    // Three requests for one typed line: both unavailable replies are asked again, and only the
    // final answer is heard and recorded.
    server.script(path, {gemini::unavailable(), gemini::unavailable(), gemini::text("Agora sim.")});
    const auto result = run("Olá\n\n");

    EXPECT_EQ(server.requests(path).size(), 3u);
    const auto heard = result.texts("sintWriteln");
    EXPECT_NE(std::find(heard.begin(), heard.end(), "Agora sim."), heard.end());
    EXPECT_EQ(history(), record("Olá", "Agora sim."));
}

TEST_F(Conversa, AnEmptyLineLeavesTheChatWithoutARequest) {
    server.script(path, {gemini::text("Resposta.")});
    // An empty first line: the program leaves before building any request.
    const auto result = run("\n");

    expect_way_out(result);
    EXPECT_TRUE(server.requests(path).empty());
    // history() is nullopt here, so the file is not even created.
    EXPECT_FALSE(history());
    const auto heard = result.texts("sintWriteln");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), goodbye), 1);
}

TEST_F(Conversa, FailuresAreHeardThenTakeTheErrorRoad) {
    struct Case {
        const char* name;
        std::vector<standin::Reply> replies;
        std::string input;
        std::map<std::string, std::string> env; // over the key and the stand-in's address
        std::size_t requests;
        std::string sentence;     // heard before the goodbye, and first on standard error
        std::string report;       // in the line on standard error
        bool answer_heard;        // "Resposta." was spoken before the error
        bool history_is_a_folder; // a folder stands where the history file goes
        // The model names the request path to script and count; a case changes it together with
        // GEMINI_MODEL.
        std::string model = "gemini-flash-latest";
    };
    // An empty GOOGLE_API_KEY counts as no key and stops before any request; port 1 on the
    // loopback gives a connection failure; an http address is refused before connecting; each
    // service error costs one request, and unlike the unavailable replies, 429 and 500 are not
    // asked again; in the history case the answer is heard first and the writing then fails
    // against the folder.
    const Case cases[] = {
        {"no key",
         {gemini::text("Resposta.")},
         "Olá\n",
         {{"GOOGLE_API_KEY", ""}},
         0,
         "Falta a chave de acesso do Gemini: defina a variável GOOGLE_API_KEY.",
         "API_KEY",
         false,
         false},
        {"service unreachable",
         {},
         "Olá\n",
         {{"GOOGLE_GEMINI_BASE_URL", "http://127.0.0.1:1"}},
         0,
         "Não foi possível conectar ao serviço do Gemini.",
         "http: Couldn't connect to server",
         false,
         false},
        {"an address that is not https",
         {},
         "Olá\n",
         {{"GOOGLE_GEMINI_BASE_URL", "http://generativelanguage.googleapis.com"}},
         0,
         "O endereço de um serviço foi recusado: ele precisa começar com https.",
         "http://generativelanguage.googleapis.com",
         false,
         false},
        {"refused key",
         {gemini::key_not_valid()},
         "Olá\n",
         {},
         1,
         "O serviço do Gemini recusou a chave de acesso.",
         "400 INVALID_ARGUMENT: API key not valid.",
         false,
         false},
        {"retired model named by GEMINI_MODEL",
         {gemini::not_found("gemini-1.5-flash")},
         "Olá\n",
         {{"GEMINI_MODEL", "gemini-1.5-flash"}},
         1,
         "O serviço do Gemini não conhece o modelo pedido.",
         "404 NOT_FOUND: models/gemini-1.5-flash is not found",
         false,
         false,
         "gemini-1.5-flash"},
        {"quota spent",
         {gemini::error(429, "RESOURCE_EXHAUSTED", "You exceeded your current quota.")},
         "Olá\n",
         {},
         1,
         "A cota de uso do Gemini se esgotou.",
         "429 RESOURCE_EXHAUSTED: You exceeded your current quota.",
         false,
         false},
        {"internal failure",
         {gemini::error(500, "INTERNAL", "An internal error has occurred.")},
         "Olá\n",
         {},
         1,
         "O serviço do Gemini falhou.",
         "500 INTERNAL: An internal error has occurred.",
         false,
         false},
        {"blocked prompt",
         {gemini::blocked("SAFETY")},
         "Olá\n",
         {},
         1,
         "O Gemini não deu uma resposta em texto; o pedido pode ter sido bloqueado.",
         "blocked prompt",
         false,
         false},
        {"answer without parts",
         {gemini::empty_parts("SAFETY")},
         "Olá\n",
         {},
         1,
         "O Gemini não deu uma resposta em texto; o pedido pode ter sido bloqueado.",
         "finish_reason is SAFETY",
         false,
         false},
        {"reply not JSON",
         {gemini::malformed()},
         "Olá\n",
         {},
         1,
         "O serviço do Gemini mandou uma resposta que não pôde ser lida.",
         "not JSON",
         false,
         false},
        {"history cannot be opened",
         {gemini::text("Resposta.")},
         "Olá\n",
         {},
         1,
         "Não foi possível gravar no arquivo histórico.txt.",
         "histórico.txt",
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::Server service;
        harness::WorkDir folder;
        if (c.history_is_a_folder) fs::create_directory(folder / history_name);
        // A case with no replies scripts nothing, and its expected request count is 0.
        if (!c.replies.empty()) service.script(gemini::path(c.model), c.replies);
        harness::Run r;
        r.input = std::string(harness::ENTER) + c.input;
        r.env = {{"GOOGLE_GEMINI_BASE_URL", service.base_url()}, {"GOOGLE_API_KEY", key}};
        // Case variables go over the defaults, so the same name replaces the key or the address.
        for (const auto& [name, value] : c.env)
            r.env[name] = value;
        r.cwd = folder.path();
        const auto result = harness::run_program(r);

        expect_error_road(result, c.sentence, c.report);
        EXPECT_EQ(service.requests(gemini::path(c.model)).size(), c.requests);
        const auto heard = result.texts("sintWriteln");
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Resposta."), c.answer_heard ? 1 : 0);
        // Apart from the folder case, no failure leaves a history file behind.
        if (c.history_is_a_folder)
            EXPECT_TRUE(fs::is_directory(folder / history_name));
        else
            EXPECT_FALSE(fs::exists(folder / history_name));
    }
}

// A record that meets a file-size limit part way: the program takes the error road (no signal
// ends it) and the file is left as it was, with no half record.
TEST_F(Conversa, ARecordCutShortByAFileSizeLimitTakesTheErrorRoadAndLeavesNoHalfRecord) {
    // A large earlier record; after the failed append the file must hold exactly these bytes.
    const std::string earlier = record("Olá", std::string(60'000, 'a'));
    {
        std::ofstream out(dir / history_name, std::ios::binary);
        out << earlier;
    }
    server.script(path, {gemini::text("Uma resposta que não cabe.")});
    harness::Run r;
    r.input = std::string(harness::ENTER) + "Olá\n";
    r.env = {{"GOOGLE_GEMINI_BASE_URL", server.base_url()}, {"GOOGLE_API_KEY", key}};
    r.cwd = dir.path();
    r.file_size_limit = earlier.size() + 20; // the new record's first lines fit, not all
    // The sound server's client library sizes a shared-memory file past such a limit and says
    // so on standard error; without shared memory it keeps quiet.
    {
        std::ofstream conf(dir / "pulse-client.conf");
        conf << "enable-shm = no\n";
    }
    // The variable points the sound client at that file for this run only.
    r.env["PULSE_CLIENTCONFIG"] = (dir / "pulse-client.conf").string();
    const auto result = harness::run_program(r);

    expect_error_road(result, "Não foi possível gravar no arquivo histórico.txt.", "histórico.txt");
    // Byte for byte the earlier content: the part of the new record that fit under the limit is
    // gone too.
    EXPECT_EQ(history(), earlier);
}

TEST_F(Conversa, TheKeyIsNeverShownHeardOrKept) {
    // The second reply's error message contains the key itself, so the error road has a key to
    // mask.
    server.script(path, {gemini::text("Primeira."),
                         gemini::error(400, "INVALID_ARGUMENT", "API key not valid: " + key)});
    const auto result = run("Olá\nDe novo\n");

    ASSERT_EQ(server.requests(path).size(), 2u);
    // The status and its name still reach standard error; only the key is removed.
    EXPECT_THAT(result.err, HasSubstr("400 INVALID_ARGUMENT"));
    std::string transcript;
    for (const auto& line : result.transcript)
        transcript += line.dump() + "\n";
    // The key is looked for in standard output, standard error, every transcript entry dumped as
    // JSON, and the history file.
    for (const std::string& seen : {result.out, result.err, transcript, history().value_or("")}) {
        EXPECT_EQ(seen.find(key), std::string::npos) << seen;
    }
}

} // namespace
