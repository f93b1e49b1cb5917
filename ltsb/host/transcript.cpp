/*
 * Appends one compact JSON line per record() call to the file named by LTSB_TRANSCRIPT. The file
 * is opened on the first call and stays open until static destruction. When the variable is unset
 * or empty, or the open fails, record does nothing. Key bytes are written as lower-case hex.
 */
#include "ltsb/host/transcript.hpp"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace ltsb::transcript {
namespace {

std::string hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0f];
    }
    return out;
}

struct File {
    std::FILE* f = nullptr;
    File() {
        // "a" keeps lines from earlier runs; "e" is glibc's close-on-exec flag.
        if (const char* path = std::getenv("LTSB_TRANSCRIPT"); path != nullptr && *path != '\0')
            f = std::fopen(path, "ae");
    }
    ~File() {
        if (f != nullptr) std::fclose(f);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
};

} // namespace

void record(std::string_view op, const Fields& fields) {
    static File file;
    if (file.f == nullptr) return;
    nlohmann::ordered_json line;
    line["op"] = std::string(op);
    if (fields.text) line["text"] = std::string(*fields.text);
    if (fields.key) line["key"] = hex(*fields.key);
    // The replace handler writes invalid UTF-8 in the text as U+FFFD instead of throwing. The
    // flush after each line keeps the file complete if the process dies.
    const std::string text =
        line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), file.f);
    std::fflush(file.f);
}

} // namespace ltsb::transcript
