#pragma once
// Argument checks for the host library's entries, in the wording of Python's own TypeErrors,
// which the users of this library know.

#include "ltsb/host/value.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace ltsb::host {

// Between `least` and `most` positional values and no named ones, else TypeError:
// "<entry>() takes exactly 1 argument (0 given)",
// "<entry>() got an unexpected keyword argument '<name>'".
void check_arguments(const Args& args, std::string_view entry, std::size_t least, std::size_t most);

// TypeError "<entry>() argument <position> must be <wanted>, not <kind>" unless `accepted`.
void check_kind(const Value& value, bool accepted, std::string_view entry, std::size_t position,
                std::string_view wanted);

// The text at `position` (from 1), else that TypeError.
const std::string& text_at(const Args& args, std::string_view entry, std::size_t position);

} // namespace ltsb::host
