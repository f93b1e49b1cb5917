/*
 * Builds the recognition service's replies as newline-ended JSON lines, with an empty result line
 * before any real one.
 */
#include "recognition.hpp"

#include <nlohmann/json.hpp>

namespace standin::recognition {

std::string url(const Server& server) {
    return server.base_url() + PATH;
}

Reply transcript(const std::vector<std::string>& alternatives) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& text : alternatives)
        list.push_back({{"transcript", text}});
    // Only the first alternative gets a confidence. With no alternatives the list stays empty.
    if (!list.empty()) list.front()["confidence"] = 0.92;
    const nlohmann::json line = {
        {"result", {{{"alternative", list}, {"final", true}}}},
        {"result_index", 0},
    };
    // The empty result line comes first, so a client must keep reading past it.
    return Reply{200, "{\"result\":[]}\n" + line.dump() + "\n"};
}

Reply nothing() {
    return Reply{200, "{\"result\":[]}\n"};
}

Reply error(int status) {
    return Reply{status, "<html><title>Error " + std::to_string(status) + "</title></html>",
                 "text/html; charset=UTF-8"};
}

} // namespace standin::recognition
