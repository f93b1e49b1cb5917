#include "http/json_body.hpp"

namespace http {

JsonBody parse_json(std::string_view body) {
    using nlohmann::json;
    bool too_deep = false;
    // The library's own parser walks the text without recursion; the callback sees each level
    // as it opens and stops the value from growing past the bound.
    const json::parser_callback_t bound = [&too_deep](int depth, json::parse_event_t event, json&) {
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= max_json_depth) too_deep = true;
        return !too_deep;
    };
    json value = json::parse(body, bound, /*allow_exceptions=*/false);
    if (too_deep) return JsonBody{json(json::value_t::discarded), true};
    return JsonBody{std::move(value), false};
}

} // namespace http
