/*
 * Builds replies for the text-to-speech endpoint and reads its requests back for tests. audio
 * wraps base64 MP3 bytes in a JSON call inside the endpoint's length-prefixed framing. piece
 * undoes the request side: it takes the f.req form field, percent-decodes it and parses the nested
 * JSON to return its first two arguments.
 */
#include "tts.hpp"

#include <glib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace standin::tts {
namespace {

using GString = std::unique_ptr<char, decltype(&g_free)>;

std::string base64(const std::string& bytes) {
    const GString text(g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()),
                       &g_free);
    return text.get();
}

// The endpoint's framing: each JSON chunk preceded by its length on a line of its own.
std::string framed(const std::vector<std::string>& chunks) {
    std::string body = ")]}'\n\n";
    for (const auto& chunk : chunks)
        body += std::to_string(chunk.size() + 1) + "\n" + chunk + "\n";
    return body;
}

Reply ok(const std::string& first_chunk) {
    const std::string trailer = R"([["di",42],["af.httprm",41,"-2764135347651193473",8]])";
    // The payload chunk is followed by two fixed chunks.
    return Reply{200, framed({first_chunk, trailer, R"([["e",4,null,null,164]])"}),
                 "application/json; charset=utf-8"};
}

std::string form_field(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    // The field must come first in the body; rfind(key, 0) is a starts-with check.
    if (body.rfind(key, 0) != 0) throw std::runtime_error("stand-in: no " + name + " field");
    std::string value = body.substr(key.size());
    // The value ends at the first '&', if there is one.
    if (const auto amp = value.find('&'); amp != std::string::npos) value.resize(amp);
    const GString decoded(g_uri_unescape_string(value.c_str(), nullptr), &g_free);
    // g_uri_unescape_string returns null for malformed escapes.
    if (!decoded) throw std::runtime_error("stand-in: bad percent-encoding in " + name);
    return decoded.get();
}

} // namespace

std::string url(const Server& server) {
    return server.base_url() + PATH;
}

Reply audio(const std::string& mp3) {
    const nlohmann::json payload = nlohmann::json::array({base64(mp3)});
    const nlohmann::json call = nlohmann::json::array(
        {"wrb.fr", "jQ1olc", payload.dump() + "\n", nullptr, nullptr, nullptr, "generic"});
    return ok(nlohmann::json::array({call}).dump());
}

Reply no_audio() {
    return ok(R"([["wrb.fr","jQ1olc",null,null,null,[3],"generic"]])");
}

Reply error(int status) {
    return Reply{status, "<html><body>Error " + std::to_string(status) + "</body></html>",
                 "text/html; charset=UTF-8"};
}

Piece piece(const Recorded& request) {
    // Expects [[call, ...]]; at() throws when an element is missing.
    const auto envelope = nlohmann::json::parse(form_field(request.body, "f.req"));
    const auto& call = envelope.at(0).at(0);
    if (call.at(0) != "jQ1olc") throw std::runtime_error("stand-in: not a speech request");
    // The call's arguments are themselves a JSON string that is parsed a second time.
    const auto args = nlohmann::json::parse(call.at(1).get<std::string>());
    return Piece{args.at(0).get<std::string>(), args.at(1).get<std::string>()};
}

} // namespace standin::tts
