#pragma once
// LTSB_TRANSCRIPT: when set, every host entry call that succeeds appends one JSON line
// {"op":"<entry>"[,"text":"..."][,"key":"<hex>"]} to that file, flushed at once.

#include <optional>
#include <string_view>

namespace ltsb::transcript {

struct Fields {
    std::optional<std::string_view> text;
    std::optional<std::string_view> key; // raw bytes; written as lower-case hex
};

void record(std::string_view op, const Fields& fields = {});

} // namespace ltsb::transcript
