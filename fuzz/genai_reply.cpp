// The model service's reply: read as the client reads it, then its text taken. The first two
// bytes give the HTTP status. Only the client's own errors may come out, never the key.

#include "genai/errors.hpp"
#include "genai/genai.hpp"
#include "genai/reply.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
constexpr const char* key = "AIzaFUZZKEY";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const long status = 100 + (data[0] << 8 | data[1]) % 500;
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    try {
        const genai::GenerateContentResponse response(
            genai::read_reply(status, "Reason", body, key));
        (void)response.text();
    } catch (const genai::ServiceError& e) {
        const std::string what = e.what();
        if (what.find(key) != std::string::npos || what.size() > 2000) __builtin_trap();
    } catch (const std::runtime_error&) {
        // the client's own errors; anything else (the JSON library's) escapes and is a finding
    }
    return 0;
}
