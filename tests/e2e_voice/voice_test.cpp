// Voice mode run as a user would: keys to choose it, phrases through the real microphone path
// (PortAudio over a private ALSA configuration), the stand-in as the three services, and what
// the program played on SDL's disk driver.

#include "envelope.hpp"
#include "flac_reader.hpp"
#include "gemini.hpp"
#include "harness.hpp"
#include "mic_fixture.hpp"
#include "recognition.hpp"
#include "standin.hpp"
#include "tts.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using harness::DOWN;
using harness::ENTER;

const std::string VOICE_MODE = harness::keys({DOWN, DOWN, ENTER});
constexpr int MIC_RATE = 16000;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The microphone, one phrase for each turn, each with silence around it. Every turn opens the
// device anew, and ALSA's file plugin then reads its file from the start; so the next phrase
// takes the file's place while the recogniser hears the one before (see Services::recognise).
class Microphone {
public:
    Microphone(const fs::path& dir, const std::vector<std::string>& phrases)
        : file_(fs::absolute(dir / "mic.raw")), config_(fs::absolute(dir / "asound.conf")) {
        for (size_t i = 0; i < phrases.size(); ++i) {
            phrases_.push_back(fs::absolute(dir / ("phrase" + std::to_string(i) + ".raw")));
            sr_testkit::make_phrase(phrases_.back(), phrases[i], MIC_RATE);
        }
        give(0);
        sr_testkit::write_alsa_config(config_, file_, MIC_RATE);
    }
    // The value for ALSA_CONFIG_PATH.
    const fs::path& config() const { return config_; }
    // What the device gives from the next opening on: the phrase of `turn`, or the last one
    // once all are used. Replaced whole, so an opening never finds half a file.
    void give(size_t turn) const {
        const fs::path next = file_.string() + ".next";
        fs::copy_file(phrases_[std::min(turn, phrases_.size() - 1)], next,
                      fs::copy_options::overwrite_existing);
        fs::rename(next, file_);
    }
    std::vector<std::int16_t> samples(size_t turn) const {
        return sr_testkit::read_raw(phrases_.at(turn));
    }

private:
    fs::path file_, config_;
    std::vector<fs::path> phrases_;
};

fs::path no_microphone(const fs::path& dir) {
    const fs::path config = fs::absolute(dir / "asound.conf");
    sr_testkit::write_no_device_config(config);
    return config;
}

// The stand-in as the three services, and the settings that point the program at it.
struct Services {
    standin::Server server;

    std::map<std::string, std::string> env(const fs::path& alsa_config) const {
        return {{"GOOGLE_API_KEY", "test-model-key"},
                {"GOOGLE_GEMINI_BASE_URL", server.base_url()},
                {"LIRATO_RECOGNITION_KEY", "test-recognition-key"},
                {"LIRATO_RECOGNITION_URL", standin::recognition::url(server)},
                {"LIRATO_TTS_URL", standin::tts::url(server)},
                {"ALSA_CONFIG_PATH", alsa_config.string()}};
    }
    // The recognition service's replies, in turn order; each request also moves the microphone
    // on to the next turn's phrase before it is answered, so that the next turn hears it.
    void recognise(const Microphone& mic, std::vector<standin::Reply> replies) {
        // The stand-in may call a copy of the handler: the count is shared, not copied.
        auto turn = std::make_shared<std::atomic<size_t>>(0);
        server.handle(standin::recognition::PATH,
                      [&mic, replies = std::move(replies), turn](const standin::Recorded&) {
                          const size_t now = (*turn)++;
                          mic.give(now + 1);
                          return replies[std::min(now, replies.size() - 1)];
                      });
    }
    size_t recognitions() const { return server.requests(standin::recognition::PATH).size(); }
    size_t model_requests() const { return server.requests(standin::gemini::path()).size(); }
    std::vector<std::string> pieces() const {
        std::vector<std::string> out;
        for (const auto& r : server.requests(standin::tts::PATH))
            out.push_back(standin::tts::piece(r).text);
        return out;
    }
};

harness::Result run_voice_mode(const harness::WorkDir& dir,
                               std::map<std::string, std::string> env) {
    harness::Run r;
    r.input = VOICE_MODE;
    r.env = std::move(env);
    r.cwd = dir.path();
    r.timeout = std::chrono::seconds(120);
    return harness::run_program(r);
}

// What the host library said and did once voice mode was chosen: each call as "op" or
// "op:text", after the menu's last option; the menu's speech stops are left out.
std::vector<std::string> heard_in_voice_mode(const harness::Result& r) {
    std::vector<std::string> all;
    for (const auto& line : r.transcript) {
        const std::string op = line.value("op", "");
        if (op == "readKey" || op == "sintPara") continue;
        all.push_back(line.contains("text") ? op + ":" + line["text"].get<std::string>() : op);
    }
    const auto last_option = std::find(all.rbegin(), all.rend(), "sintWriteln:ativar modo voz");
    return {last_option.base(), all.end()};
}

std::vector<std::string> report_lines(const std::string& err) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = err.find('\n', start)) != std::string::npos; start = end + 1)
        if (err.compare(start, 11, "lirato-ai: ") == 0)
            lines.push_back(err.substr(start, end - start));
    return lines;
}

const std::vector<std::string> CLOSING{"sintWriteln:Até a próxima!", "sintBip"};
const std::vector<std::string> ERROR_ROAD{"sintWriteln:Até a próxima!", "sintFim"};

// The pieces the model's answer below is cut into, one a line; the build made
// PIECES_DIR/piece<i>.mp3 (and its decoding, piece<i>.raw) from each.
std::vector<std::string> answer_pieces() {
    std::ifstream in(ANSWER_PIECES);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

fs::path piece_file(size_t i, const char* extension) {
    return fs::path(PIECES_DIR) / ("piece" + std::to_string(i) + extension);
}

// "notification.mp3" as the mixer plays it.
fs::path cue_file() {
    return fs::path(PIECES_DIR) / "notification.raw";
}

TEST(VoiceMode, AnswersAloudAndEndsOnTheExitPhrase) {
    harness::WorkDir dir;
    const std::string question = "qual é a capital do Brasil";
    const Microphone mic(dir.path(), {question, "saia da tela"});
    Services services;
    const std::string answer = "Brasília é a capital do Brasil. Ela foi inaugurada em mil "
                               "novecentos e sessenta, no governo de Juscelino Kubitschek.";
    const std::vector<std::string> pieces = answer_pieces();
    services.recognise(mic, {standin::recognition::transcript(question),
                             standin::recognition::transcript("saia da tela")});
    // The model takes its time, so that the start-up and cue sounds have died away before the
    // answer plays and it can be told apart in what was played.
    services.server.script(
        standin::gemini::path(),
        {standin::gemini::slow(standin::gemini::text(answer), std::chrono::milliseconds(2000))});
    services.server.handle(standin::tts::PATH, [&](const standin::Recorded& request) {
        const auto known =
            std::find(pieces.begin(), pieces.end(), standin::tts::piece(request).text);
        if (known == pieces.end()) return standin::tts::error(400);
        return standin::tts::audio(
            read_file(piece_file(static_cast<size_t>(known - pieces.begin()), ".mp3")));
    });
    auto env = services.env(mic.config());
    env["SDL_AUDIODRIVER"] = "disk";
    env["SDL_DISKAUDIOFILE"] = (dir / "speaker.raw").string();

    const auto r = run_voice_mode(dir, env);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(report_lines(r.err).empty()) << r.err;
    // Only the goodbye and its beep: the answer is heard, never spoken or shown.
    EXPECT_EQ(heard_in_voice_mode(r), CLOSING);
    EXPECT_EQ(r.out.find("Brasília"), std::string::npos);

    // Each turn's phrase went to the recogniser as FLAC of what the microphone gave in that
    // turn, and of nothing else.
    ASSERT_EQ(services.recognitions(), 2u);
    const auto requests = services.server.requests(standin::recognition::PATH);
    const auto holds = [](const std::vector<std::int16_t>& said,
                          const std::vector<std::int16_t>& sent) {
        return std::search(said.begin(), said.end(), sent.begin(), sent.end()) != said.end();
    };
    for (size_t turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        const auto sent = sr_testkit::decode_flac(requests[turn].body);
        EXPECT_EQ(sent.sample_rate, static_cast<unsigned>(MIC_RATE));
        ASSERT_FALSE(sent.samples.empty());
        EXPECT_TRUE(holds(mic.samples(turn), sent.samples));
        EXPECT_FALSE(holds(mic.samples(1 - turn), sent.samples));
    }

    // One model request, for the first phrase only; the answer synthesised piece by piece.
    EXPECT_EQ(services.model_requests(), 1u);
    EXPECT_EQ(services.pieces(), pieces);

    // Every piece was played whole, in the order of the text, each right after the one before.
    const auto heard = voice_test::envelope(voice_test::read_stereo(dir / "speaker.raw"));
    size_t expected_at = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(pieces[i]);
        const auto one = voice_test::envelope(voice_test::read_stereo(piece_file(i, ".raw")));
        const auto match = voice_test::find(heard, one);
        EXPECT_GT(match.correlation, 0.9) << "best at " << match.at * 10 << " ms";
        if (i > 0) {
            EXPECT_NEAR(double(match.at), double(expected_at), 10.0) << "frames of 10 ms";
        }
        expected_at = match.at + one.size();
    }

    // The exit phrase's cue, asked for just before the goodbye, is heard to its end though the
    // program ends right after. The goodbye sounds over it, so the cue is told by its ring
    // (990 Hz): where it starts after the answer, and how strong it still is 150 to 450 ms on.
    // The speech over it moves the measure (60-100 % of the cue's own); cut, the cue leaves 13 %.
    const auto played = voice_test::read_stereo(dir / "speaker.raw");
    const auto cue = voice_test::read_stereo(cue_file());
    constexpr double ring_hz = 990;
    const double onset = voice_test::tone_level(cue, ring_hz, 0, 5);
    const double later = voice_test::tone_level(cue, ring_hz, 15, 45);
    size_t cue_at = expected_at;
    while (cue_at < heard.size() &&
           voice_test::tone_level(played, ring_hz, cue_at, cue_at + 5) < onset / 2)
        ++cue_at;
    ASSERT_LT(cue_at, heard.size()) << "the cue was not heard after the answer";
    EXPECT_GT(voice_test::tone_level(played, ring_hz, cue_at + 15, cue_at + 45), later * 0.4)
        << "the cue was cut; it began at " << cue_at * 10 << " ms";
}

// Nothing usable, a failed request and an empty transcript: each turn ends without a model
// request, the first two with their message spoken, and the next turn listens again.
TEST(VoiceMode, TurnsWithoutATranscriptListenAgain) {
    harness::WorkDir dir;
    const Microphone mic(dir.path(), {"olá", "bom dia", "boa tarde", "saia da tela"});
    Services services;
    services.recognise(mic, {standin::recognition::nothing(), standin::recognition::error(500),
                             standin::recognition::transcript(""),
                             standin::recognition::transcript("saia da tela")});
    const auto r = run_voice_mode(dir, services.env(mic.config()));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> expected{
        "sintWriteln:Não entendi o que você disse. Tente novamente.",
        "sintWriteln:Erro no serviço de reconhecimento de voz.", CLOSING[0], CLOSING[1]};
    EXPECT_EQ(heard_in_voice_mode(r), expected);
    EXPECT_EQ(services.recognitions(), 4u);
    EXPECT_EQ(services.model_requests(), 0u);
}

// Only the exact phrase leaves: one that differs in case or punctuation is asked and answered.
TEST(VoiceMode, ANearExitPhraseIsAnsweredLikeAnyOther) {
    harness::WorkDir dir;
    const Microphone mic(dir.path(), {"saia da tela", "saia da tela"});
    Services services;
    services.recognise(mic, {standin::recognition::transcript("Saia da tela."),
                             standin::recognition::transcript("saia da tela")});
    services.server.script(standin::gemini::path(),
                           {standin::gemini::text(answer_pieces().front())});
    services.server.script(standin::tts::PATH,
                           {standin::tts::audio(read_file(piece_file(0, ".mp3")))});
    const auto r = run_voice_mode(dir, services.env(mic.config()));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(heard_in_voice_mode(r), CLOSING);
    const auto asked = services.server.requests(standin::gemini::path());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(asked[0].body)["contents"][0]["parts"][0]["text"],
              "Saia da tela.");
    EXPECT_EQ(services.pieces(), std::vector<std::string>{answer_pieces().front()});
}

TEST(VoiceMode, OtherFailuresAreHeardThenTakeTheErrorRoad) {
    struct Case {
        const char* name;
        bool with_microphone;
        const char* missing_sound; // removed from the working directory, or nullptr
        standin::Reply recognition;
        standin::Reply model_reply;
        standin::Reply tts_reply;
        const char* sentence; // heard before the goodbye, and first in the report
        const char* report_mentions;
        size_t recognitions, model_requests, pieces;
        bool with_recognition_key = true;
    };
    const auto said = standin::recognition::transcript("oi");
    const auto answer = standin::gemini::text("Tudo bem.");
    const auto audio = standin::tts::audio("mp3");
    const std::vector<Case> cases{
        // With no microphone and no cue either: either would be named had it come first.
        {"no recognition key: fails before anything is opened", false, "new mensage.mp3", said,
         answer, audio,
         "Falta a chave do reconhecimento de voz: defina a variável LIRATO_RECOGNITION_KEY.",
         "LIRATO_RECOGNITION_KEY", 0, 0, 0, false},
        // With no microphone either: had the device been opened first, it would be named.
        {"the listening cue missing: fails before the microphone is opened", false,
         "new mensage.mp3", said, answer, audio,
         "Um arquivo de som do programa está faltando ou não pôde ser lido.", "new mensage.mp3", 0,
         0, 0},
        {"no microphone at all", false, nullptr, said, answer, audio,
         "Nenhum microfone pôde ser aberto.", "Input Device", 0, 0, 0},
        {"a recognition reply that cannot be read", true, nullptr,
         standin::Reply{200, "<html>oi</html>", "text/html"}, answer, audio,
         "O serviço de reconhecimento de voz falhou.", "recognition reply cannot be read", 1, 0, 0},
        {"an answer of punctuation only: nothing to say, nothing played", true, nullptr, said,
         standin::gemini::text("... !!! ;"), audio,
         "A resposta do Gemini não tem nada que possa ser falado.", "No text to send to TTS API", 1,
         1, 0},
        {"the speech service fails", true, nullptr, said, answer, standin::tts::error(500),
         "O serviço que transforma a resposta em voz falhou.",
         "500 (Internal Server Error) from TTS API. Probable cause: Upstream API error", 1, 1, 1},
        {"the notification cue missing, even for the exit phrase", true, "notification.mp3",
         standin::recognition::transcript("saia da tela"), answer, audio,
         "Um arquivo de som do programa está faltando ou não pôde ser lido.", "notification.mp3", 1,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::WorkDir dir;
        if (c.missing_sound != nullptr) fs::remove(dir / c.missing_sound);
        const std::optional<Microphone> mic =
            c.with_microphone ? std::optional<Microphone>(std::in_place, dir.path(),
                                                          std::vector<std::string>{"me diga algo"})
                              : std::nullopt;
        Services services;
        services.server.script(standin::recognition::PATH, {c.recognition});
        services.server.script(standin::gemini::path(), {c.model_reply});
        services.server.script(standin::tts::PATH, {c.tts_reply});
        auto env = services.env(mic ? mic->config() : no_microphone(dir.path()));
        if (!c.with_recognition_key) env.erase("LIRATO_RECOGNITION_KEY");

        const auto r = run_voice_mode(dir, env);
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(heard_in_voice_mode(r),
                  (std::vector<std::string>{std::string("sintWriteln:") + c.sentence, ERROR_ROAD[0],
                                            ERROR_ROAD[1]}));
        const auto report = report_lines(r.err);
        ASSERT_EQ(report.size(), 1u) << r.err;
        EXPECT_EQ(report[0].rfind(std::string("lirato-ai: ") + c.sentence + " Detalhe: ", 0), 0u)
            << report[0];
        EXPECT_NE(report[0].find(c.report_mentions), std::string::npos) << report[0];
        EXPECT_EQ(services.recognitions(), c.recognitions);
        EXPECT_EQ(services.model_requests(), c.model_requests);
        EXPECT_EQ(services.pieces().size(), c.pieces);
    }
}

} // namespace
