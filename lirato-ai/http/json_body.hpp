#pragma once
// A service's reply body read as JSON, with its nesting bounded: a reply is outside input, and a
// value nested without end would make every recursive walk over it (copy, dump, compare) run out
// of stack.

#include <nlohmann/json.hpp>
#include <string_view>

namespace http {

// Far deeper than any of the services' replies nest; shallow enough that walking a value of
// this depth recursively takes a few kilobytes of stack.
inline constexpr int max_json_depth = 128;

struct JsonBody {
    nlohmann::json value;  // a discarded value when the body is not JSON or nests too deeply
    bool too_deep = false; // arrays and objects nest deeper than max_json_depth
};

// Parses `body` as one JSON value. Never throws for what the body holds (std::bad_alloc aside).
JsonBody parse_json(std::string_view body);

} // namespace http
