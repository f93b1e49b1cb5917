// Median latency of genai's generate_content against the stand-in on loopback, next to a bare
// libcurl POST of the same body on one reused connection, measured in turn in the same run; and
// the first request of each (a new connection) next to the later ones.

#include "gemini.hpp"
#include "genai/genai.hpp"
#include "standin.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both clients send this text: the bare POST carries it as the single part of one user turn, and
// generate_content is given the same string.
const std::string message = "Olá! Em uma frase: o que é um leitor de tela?";
const std::string body =
    R"({"contents":[{"role":"user","parts":[{"text":")" + message + R"("}]}]})";

// Steady-clock wall time of one call, in microseconds; an exception from the call passes through
// and no figure is returned.
double micros(const std::function<void()>& call) {
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone; an even count averages the two middle
// values, e.g. {3,1,4,2} sorts to 1,2,3,4, mid is 2, result (2+3)/2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// libcurl write callback: appends each piece of the reply to the std::string passed as write data;
// returning size*count tells libcurl every byte was taken, and any other count would make the
// transfer fail.
std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The reference: one easy handle, the same URL, headers and body, nothing else.
class BareCurl {
public:
    // All options are set once here, so each post() reuses the same handle and, through it, the
    // same connection.
    BareCurl(const std::string& url, const std::string& key) : easy_(curl_easy_init()) {
        headers_ = curl_slist_append(headers_, "Content-Type: application/json");
        headers_ = curl_slist_append(headers_, ("x-goog-api-key: " + key).c_str());
        // An empty "Expect:" removes the header libcurl may add to a POST, so the request never
        // waits for a 100 Continue.
        headers_ = curl_slist_append(headers_, "Expect:");
        curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
        // libcurl keeps this pointer without copying the data; body is a namespace-level constant,
        // so it stays valid for the handle's whole life.
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, keep_body);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &reply_);
    }
    ~BareCurl() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    // The handle holds pointers to this object's reply_ and headers_, and a copy would free the
    // list and handle a second time.
    BareCurl(const BareCurl&) = delete;
    BareCurl& operator=(const BareCurl&) = delete;

    // Clears the previous reply so reply_ holds only this answer; only a transport failure throws,
    // because an HTTP error status still returns CURLE_OK without CURLOPT_FAILONERROR.
    void post() {
        reply_.clear();
        if (curl_easy_perform(easy_) != CURLE_OK) throw std::runtime_error("bare libcurl failed");
    }

private:
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    std::string reply_;
};

} // namespace

int main(int argc, char** argv) {
    // At least 3 rounds, 500 when no argument is given; "1" or a non-numeric argument (atoi gives
    // 0) both become 3.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 500;
    // Must run before any easy handle is created; it is undone by curl_global_cleanup at the end.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    standin::Server server;
    const std::string path = standin::gemini::path();
    server.script(path, {standin::gemini::text(
                            "Um leitor de tela é um programa que lê em voz alta o que aparece "
                            "na tela, para quem não a vê.")});
    ::setenv("GOOGLE_GEMINI_BASE_URL", server.base_url().c_str(), 1);
    // Uses the same key the bare client puts in its x-goog-api-key header.
    genai::configure("bench-key");

    {
        // Warms the server's side (its first connection costs more) before either is measured.
        BareCurl warm_up(server.base_url() + path, "bench-key");
        // The scope ends right after, so this handle and its connection are gone before either
        // measured client starts, and the server's log begins with exactly this one request.
        warm_up.post();
    }
    const genai::GenerativeModel model("gemini-flash-latest");
    BareCurl bare(server.base_url() + path, "bench-key");

    std::string answer;
    // Each client's first request opens its connection; these two are reported on their own and
    // kept out of the medians, and the answer text is kept to show the reply was read.
    const double client_first = micros([&] { answer = model.generate_content(message).text(); });
    const double bare_first = micros([&] { bare.post(); });
    std::vector<double> client_times, bare_times;
    std::vector<double> paired_ratios;
    for (int i = 0; i < rounds; ++i) {
        // Who goes first alternates, so that neither always meets a warmer cache.
        const auto client = [&] { return micros([&] { (void)model.generate_content(message); }); };
        const auto reference = [&] { return micros([&] { bare.post(); }); };
        // On even rounds the client runs before the reference and c is used as is; on odd rounds c
        // is a placeholder 0 and the client is timed after the reference on the next line, so i=0
        // runs client then bare, i=1 bare then client.
        const double c = i % 2 == 0 ? client() : 0.0;
        const double b = reference();
        const double c_late = i % 2 == 0 ? c : client();
        client_times.push_back(c_late);
        bare_times.push_back(b);
        // Both requests of a pair run back to back, so a slow spell that hits both cancels out in
        // the ratio.
        paired_ratios.push_back(c_late / b);
    }
    const double client_median = median(client_times);
    const double bare_median = median(bare_times);

    std::printf("genai generate_content vs bare libcurl POST, stand-in on loopback, %d rounds\n",
                rounds);
    std::printf("  median generate_content: %8.1f us\n", client_median);
    std::printf("  median bare libcurl:     %8.1f us\n", bare_median);
    // The medians come from separate sorts, so they need not belong to the same round.
    std::printf("  ratio of the medians: %.3fx (goal <= 1.05x)\n", client_median / bare_median);
    std::printf("  median of the paired ratios: %.3fx (steadier when the machine is busy)\n",
                median(paired_ratios));
    std::printf("  first request (new connection): generate_content %.1f us, bare %.1f us\n",
                client_first, bare_first);
    std::printf("  later requests (reused):        generate_content %.1f us, bare %.1f us\n",
                client_median, bare_median);
    // The first request recorded is the warm-up's; the rest are the two measured clients'.
    const auto requests = server.requests(path);
    // Each connection has its own remote port on the server's side, so the number of distinct
    // ports among the measured requests counts the connections used.
    std::set<int> connections;
    for (std::size_t i = 1; i < requests.size(); ++i)
        connections.insert(requests[i].remote_port);
    // "read" only when the first generate_content gave non-empty text.
    std::printf("  %zu measured requests over %zu connection(s) (2 when each client keeps its "
                "own); answer: %s\n",
                requests.size() - 1, connections.size(), answer.empty() ? "none" : "read");
    curl_global_cleanup();
    return 0;
}
