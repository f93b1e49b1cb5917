// The image description, run as a user would: option 2 from the menu, a pasted path, the
// stand-in playing the generative-model service.

#include "fixtures.hpp"
#include "gemini.hpp"
#include "harness.hpp"
#include "standin.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
#include <vips/vips8>

namespace {

namespace fs = std::filesystem;
using harness::DOWN;
using harness::ENTER;
using harness::ESC;
using harness::keys;

// Matched as the whole text of a sintWriteln call by from_prompt and the tests below, so a change
// to the spoken prompt has to be made here too.
const std::string prompt = "Cole o caminho da imagem.";
const std::string goodbye = "Até a próxima!";
// Holds a newline, so the expectations check that the reply is spoken as one call and stored whole
// in the history, not split line by line.
const std::string description = "Uma maçã vermelha sobre a mesa.\nAo fundo, uma janela.";

// A working folder with the program's sounds and the image fixtures under "imagens/".
struct Scene {
    harness::WorkDir dir;
    standin::Server server;
    // imagens/ is created before the fixtures are written into it; this create_directory overload
    // throws if the folder cannot be made.
    Scene() {
        fs::create_directory(dir / "imagens");
        fixtures::write_all(dir / "imagens");
    }
    fs::path history() const { return dir / "histórico.txt"; }
    // Each run points the program's service base URL at this scene's server and gives it a key, so
    // its requests reach the server that requests() reads back.
    harness::Result run(const std::string& input) const {
        harness::Run r;
        r.input = input;
        r.cwd = dir.path();
        r.env = {{"GOOGLE_GEMINI_BASE_URL", server.base_url()},
                 {"GOOGLE_API_KEY", "chave-de-teste"}};
        return harness::run_program(r);
    }
    // Only requests made on the model path are returned; the tests compare their count with the
    // number of replies scripted.
    std::vector<standin::Recorded> requests() const {
        return server.requests(standin::gemini::path());
    }
};

// Option 2, then the typed line.
std::string describe(const std::string& path) {
    // DOWN then ENTER picks the second menu entry, and the newline ends the typed line:
    // describe("imagens/rgb.jpg") gives those two keys followed by "imagens/rgb.jpg\n".
    return keys({DOWN, ENTER}) + path + "\n";
}

// Each host call as "op" or "op:text"; keys read and speech stopped by the menu left out.
std::vector<std::string> heard(const harness::Result& result) {
    // value("op", "") yields "" for a line without op, so such a line is kept as an empty entry
    // instead of throwing.
    std::vector<std::string> out;
    for (const auto& line : result.transcript) {
        const std::string op = line.value("op", "");
        // Leaving these out keeps the expected lists independent of how many keys were read and
        // how often speech was stopped along the way.
        if (op == "readKey" || op == "sintPara") continue;
        out.push_back(line.contains("text") ? op + ":" + line["text"].get<std::string>() : op);
    }
    return out;
}

// What was heard from the image prompt on, `count` calls long (fewer when the run ended).
std::vector<std::string> from_prompt(const harness::Result& result, std::size_t count) {
    const auto all = heard(result);
    // Only the first time the prompt is spoken counts.
    const auto at = std::find(all.begin(), all.end(), "sintWriteln:" + prompt);
    // With no prompt heard the result is empty, which fails any expected list instead of reading
    // past the end.
    if (at == all.end()) return {};
    // The length is clamped to what is left: with 5 calls from the prompt to the end and count 7,
    // the slice holds 5, so a run that ended early fails the comparison rather than overrunning.
    return {at, at + static_cast<std::ptrdiff_t>(
                         std::min<std::size_t>(count, static_cast<std::size_t>(all.end() - at)))};
}

// nullopt for a missing file lets the tests tell an absent history from an empty one; binary mode
// keeps the bytes as written.
std::optional<std::string> read_file(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The length comes from the decoder, so decoded bytes that include zeros are kept, and the buffer
// is released with g_free because GLib allocated it.
std::string unbase64(const std::string& text) {
    gsize length = 0;
    guchar* bytes = g_base64_decode(text.c_str(), &length);
    std::string out(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    return out;
}

// The description is spoken whole, then comes a click, then the menu again, and the request and
// its answer are written to the history.
TEST(ImageDescription, SpokenRecordedThenTheMenuAgain) {
    Scene scene;
    scene.server.script(standin::gemini::path(), {standin::gemini::text(description)});
    const std::string path = "imagens/rgb.jpg"; // relative: taken from the working directory
    const auto result = scene.run(describe(path) + std::string(ESC));
    ASSERT_FALSE(result.timed_out);

    // Seven calls from the prompt on: the prompt, the path read back, the description, a click,
    // the menu's two lines, then the goodbye that ESC leads to.
    EXPECT_EQ(from_prompt(result, 7),
              (std::vector<std::string>{"sintWriteln:" + prompt, "sintReadln:" + path,
                                        "sintWriteln:" + description, "sintClek",
                                        "sintWriteln:Escolha a sua opção. use as setas.",
                                        "sintWriteln:conversar", "sintWriteln:" + goodbye}));
    const auto all = heard(result);
    const auto at = std::find(all.begin(), all.end(), "sintWriteln:" + prompt);
    // The prompt cannot be the first call, so reading the call before it stays in range.
    ASSERT_NE(at, all.begin());
    EXPECT_NE(*(at - 1), "sintClek") << "no click before the image prompt";
    // The history holds a user label, the path as typed, an AI label and the description, each on
    // its own line.
    EXPECT_EQ(read_file(scene.history()), "Usuário:\n" + path + "\nIA:\n" + description + "\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

// Each image kind yields exactly one request whose first part is the image and whose second part
// is the instruction.
TEST(ImageDescription, TheRequestCarriesTheImageThenTheInstruction) {
    struct Case {
        std::string file;
        std::string mime_type;
    };
    // The expected type follows the content, not the name: a PNG named .jpg is sent as PNG and a
    // JPEG named .png as JPEG, with the other kinds sent as PNG or JPEG as listed.
    const std::vector<Case> cases{
        {"rgb.jpg", "image/jpeg"},
        {"png_named.jpg", "image/png"}, // the kind comes from the content
        {"jpeg_named.png", "image/jpeg"},
        {"frames.gif", "image/png"},
        {"grey16.tif", "image/jpeg"},
        {"float_rgb.tif", "image/jpeg"},
        {"rgb.bmp", "image/jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Scene scene;
        scene.server.script(standin::gemini::path(), {standin::gemini::text(description)});
        const auto result = scene.run(describe("imagens/" + c.file) + std::string(ESC));
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.status, 0) << result.err;
        const auto requests = scene.requests();
        // Exactly one request, so a retry or a second call also fails the case.
        ASSERT_EQ(requests.size(), 1u);

        const auto body = nlohmann::json::parse(requests[0].body);
        // The request has a single user turn with two parts, the inline image first and the fixed
        // instruction second.
        ASSERT_EQ(body["contents"].size(), 1u) << body.dump();
        const auto& turn = body["contents"][0];
        EXPECT_EQ(turn.value("role", ""), "user");
        ASSERT_EQ(turn["parts"].size(), 2u);
        const auto& blob = turn["parts"][0]["inlineData"];
        EXPECT_EQ(blob["mimeType"], c.mime_type);
        EXPECT_EQ(turn["parts"][1]["text"], "Descreva a imagem em: pt-br");

        // The sent bytes are decoded and reopened, so a converted image must keep the source's
        // width and height and be readable by the loader that matches its declared type.
        const std::string bytes = unbase64(blob["data"].get<std::string>());
        const auto sent = vips::VImage::new_from_buffer(bytes.data(), bytes.size(), "");
        const auto source = vips::VImage::new_from_file((scene.dir / "imagens" / c.file).c_str());
        EXPECT_EQ(sent.width(), source.width());
        EXPECT_EQ(sent.height(), source.height());
        EXPECT_EQ(std::string(sent.get_string("vips-loader")),
                  c.mime_type == "image/png" ? "pngload_buffer" : "jpegload_buffer");
    }
}

// Each failing line is answered with its own sentence followed by the goodbye, ends with status 1
// and a one-line report, and leaves the history as it was.
TEST(ImageDescription, EveryFailureIsHeardTakesTheErrorRoadAndAddsNothing) {
    // Written with the chat's labels, ending in periods, so an unchanged history is told apart
    // from one the description adds to.
    const std::string earlier = "Usuário.\nOlá\nIA.\nOi!\n";
    const std::string missing = "A imagem não foi encontrada.";
    const std::string not_a_file = "O caminho indicado não é um arquivo.";
    const std::string not_an_image = "O arquivo não é uma imagem conhecida.";
    struct Case {
        std::string label;
        std::string line;
        std::optional<standin::Reply> reply; // the service's answer, when one is sent
        bool history_existed;
        std::string sentence;       // heard before the goodbye, and first in the report
        std::string in_report = {}; // a text the one-line report must name
    };
    const std::vector<Case> cases{
        {"path in double quotes", "\"imagens/rgb.jpg\"", std::nullopt, false, missing,
         "No such file or directory"},
        {"blanks around the path", " imagens/rgb.jpg ", std::nullopt, true, missing},
        {"empty line", "", std::nullopt, true, missing},
        {"a file on the way taken for a folder", "imagens/rgb.jpg/x", std::nullopt, false, missing},
        {"a folder", "imagens", std::nullopt, true, not_a_file, "é uma pasta"},
        {"a device", "/dev/null", std::nullopt, false, not_a_file},
        {"not an image", "imagens/text.jpg", std::nullopt, false, not_an_image},
        {"an empty file", "imagens/empty.png", std::nullopt, true, not_an_image},
        {"cut-off JPEG", "imagens/truncated.jpg", std::nullopt, true,
         "A imagem está danificada e não pôde ser lida."},
        {"more than 178,956,970 pixels", "imagens/over_limit.png", std::nullopt, false,
         "A imagem é grande demais."},
        {"the service refuses the request", "imagens/rgb.png",
         standin::gemini::error(400, "INVALID_ARGUMENT",
                                "Request payload size exceeds the limit: 20971520 bytes."),
         true, "O serviço do Gemini recusou o pedido.",
         "Request payload size exceeds the limit: 20971520 bytes."},
        {"the answer holds no text", "imagens/rgb.png", standin::gemini::blocked(), false,
         "O Gemini não deu uma resposta em texto; o pedido pode ter sido bloqueado."},
        {"32-bit integer samples", "imagens/uint32.tif", std::nullopt, true,
         "Este tipo de imagem não pode ser enviado ao Gemini.", "não podem ser enviadas"},
        {"an image too large for any request", "imagens/large.png", std::nullopt, true,
         "A imagem é grande demais.", "too large to send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Scene scene;
        // Written in every scene, since the empty-file case needs it and the shared fixtures are
        // written before this line.
        fixtures::write_file(scene.dir / "imagens" / "empty.png", "");
        if (c.history_existed) fixtures::write_file(scene.history(), earlier);
        // Noise encodes to about 3 bytes a pixel: past what the request can carry.
        if (c.line == "imagens/large.png")
            fixtures::write_noise_png(scene.dir / "imagens" / "large.png", 2800, 2800);
        // Only the two service cases script a reply; for every other line the test expects no
        // request at all.
        if (c.reply) scene.server.script(standin::gemini::path(), {*c.reply});
        // No ESC follows the line: the expected calls end in the goodbye and sintFim, so a run
        // that went back to the menu fails the comparison.
        const auto result = scene.run(describe(c.line));
        ASSERT_FALSE(result.timed_out);

        EXPECT_EQ(from_prompt(result, 6),
                  (std::vector<std::string>{"sintWriteln:" + prompt, "sintReadln:" + c.line,
                                            "sintWriteln:" + c.sentence, "sintWriteln:" + goodbye,
                                            "sintFim"}));
        // Failures found before sending make no request, and the two service failures make exactly
        // one, with no retry.
        EXPECT_EQ(scene.requests().size(), c.reply ? 1u : 0u);
        // History that existed must be left unchanged, and none is expected to gain the failed
        // request.
        EXPECT_EQ(read_file(scene.history()), c.history_existed ? earlier : "");
        EXPECT_EQ(result.status, 1);
        // The report is one line that starts with a fixed prefix, then the spoken sentence and "
        // Detalhe: "; rfind at 0 tests that prefix, and the default empty in_report is found in
        // any text, so it adds no check.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.rfind("lirato-ai: " + c.sentence + " Detalhe: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.in_report), std::string::npos) << result.err;
    }
}

// After a description, choosing the chat and sending one message adds to the same history with the
// chat's own labels.
TEST(ImageDescription, AConversationAfterwardsAppendsWithItsOwnLabels) {
    Scene scene;
    scene.server.script(
        standin::gemini::path(),
        {standin::gemini::text(description), standin::gemini::text("Olá! Como posso ajudar?")});
    // A full path built from the scene's folder, so this line does not depend on the working
    // directory.
    const std::string path = (scene.dir / "imagens" / "rgba.webp").string();
    // The chat is left by its one way out, an empty line.
    const auto result = scene.run(describe(path) + keys({ENTER}) + "Oi\n\n");
    ASSERT_FALSE(result.timed_out);

    // The description's lines come first with colon labels; the chat's exchange follows with
    // period labels.
    EXPECT_EQ(read_file(scene.history()), "Usuário:\n" + path + "\nIA:\n" + description +
                                              "\nUsuário.\nOi\nIA.\nOlá! Como posso ajudar?\n");
    const auto requests = scene.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto chat = nlohmann::json::parse(requests[1].body);
    // The chat request holds only the new message, with none of the description's exchange.
    EXPECT_EQ(chat["contents"].size(), 1u) << "nothing of the description goes along";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
}

} // namespace
