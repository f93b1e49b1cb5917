// Text to speech of a 1000-character answer against the stand-in endpoint on loopback: gTTS's
// write_to_fp (one connection, reused for every piece) against the same requests each on a new
// connection, as the original package did. Plain HTTP on loopback, so the figures hold no TLS
// handshake: over the internet each new connection also pays one.
// Usage: voice_tts_bench [runs]   (median of `runs` answers of each; default 20)

#include "gtts/batchexecute.hpp"
#include "gtts/gtts.hpp"
#include "gtts/tokenizer.hpp"
#include "http/http.hpp"
#include "standin.hpp"
#include "tts.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string answer_of_1000_chars() {
    const std::string sentence = "A resposta do modelo é lida em voz alta, frase por frase, "
                                 "com pausas naturais; cada trecho vira um pedido. ";
    std::string text;
    while (text.size() < 1100)
        text += sentence;
    // Cut at 1000 code points, not bytes.
    size_t points = 0, at = 0;
    for (; at < text.size() && points < 1000; ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++points;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return text.substr(0, at);
}

void one_connection(const std::string& text) {
    std::ostringstream fp;
    gtts::gTTS(text, "pt").write_to_fp(fp);
}

void connection_per_piece(const std::string& text, const std::string& url) {
    std::ostringstream fp;
    for (const auto& piece : gtts::tokenize(text)) {
        http::Client client;
        const auto reply =
            client.post({url,
                         {"Content-Type: application/x-www-form-urlencoded;charset=utf-8"},
                         gtts::request_body(piece, "pt"),
                         {}});
        fp << gtts::audio_from_reply(reply.body).value_or("");
    }
}

struct Figures {
    double median_ms = 0;
    size_t connections = 0;
    size_t requests = 0;
};

Figures measure(standin::Server& server, int runs, const std::function<void()>& answer) {
    const size_t before = server.requests().size();
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        answer();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    const auto all = server.requests();
    std::set<int> ports;
    for (size_t i = before; i < all.size(); ++i)
        ports.insert(all[i].remote_port);
    return {ms[ms.size() / 2], ports.size() / static_cast<size_t>(runs),
            (all.size() - before) / static_cast<size_t>(runs)};
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    try {
        standin::Server server;
        // About what the service sends for 100 characters: 6 s of 32 kbit/s MP3.
        server.script(standin::tts::PATH, {standin::tts::audio(std::string(24000, '\x55'))});
        const std::string url = standin::tts::url(server);
        setenv("LIRATO_TTS_URL", url.c_str(), 1);
        const std::string text = answer_of_1000_chars();

        const Figures reused = measure(server, runs, [&] { one_connection(text); });
        const Figures fresh = measure(server, runs, [&] { connection_per_piece(text, url); });
        std::printf("voice: text to speech of a 1000-character answer (%zu pieces), stand-in on "
                    "loopback, median of %d\n",
                    gtts::tokenize(text).size(), runs);
        std::printf("  %-34s %8.2f ms   %zu connection(s) per answer\n",
                    "gTTS write_to_fp, one connection", reused.median_ms, reused.connections);
        std::printf("  %-34s %8.2f ms   %zu connection(s) per answer\n",
                    "a new connection per piece", fresh.median_ms, fresh.connections);
        std::printf(
            "  (plain HTTP: a real https connection adds a TLS handshake per connection)\n");
    } catch (const std::exception& e) {
        std::printf("voice_tts_bench: %s\n", e.what());
    }
    return 0;
}
