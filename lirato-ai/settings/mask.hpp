#pragma once
// Keeping an access key out of anything shown: an error line, a quoted reply.

#include <string>
#include <string_view>

namespace settings {

// `text` with every whole occurrence of `key` replaced by `shown`: an occurrence counts only
// where it could be a key, that is not next to another key character (letter, digit, '-', '_'),
// so a short key never eats letters out of a word. Masking twice gives what masking once gave.
// An empty key changes nothing.
std::string mask_key(std::string text, std::string_view key, std::string_view shown);

} // namespace settings
