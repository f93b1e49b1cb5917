#pragma once
// What sintReadKey speaks for a key: a short Portuguese name for a special key, the character
// itself otherwise. Pure.

#include <string>
#include <string_view>

namespace ltsb::host::keys {

// `key` is a whole key in the joined form (one byte, or 0x00 and the PC code) or a whole UTF-8
// character. Empty when there is nothing worth saying (an unknown code, a stray byte).
std::string spoken_name(std::string_view key);

} // namespace ltsb::host::keys
