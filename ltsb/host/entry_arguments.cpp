/*
 * Checks an entry's argument count and kinds, throwing TypeError in Python's wording; text_at
 * applies the kind check to one positional text.
 */
#include "ltsb/host/entry_arguments.hpp"

namespace ltsb::host {
namespace {

std::string count_words(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " argument" : " arguments");
}

} // namespace

void check_arguments(const Args& args, std::string_view entry, std::size_t least,
                     std::size_t most) {
    const std::string name = std::string(entry) + "()";
    // Named values are refused whatever the count, and only the first name appears in the message.
    if (!args.named.empty())
        throw TypeError(name + " got an unexpected keyword argument '" + args.named.front().first +
                        "'");
    const std::size_t given = args.positional.size();
    if (given >= least && given <= most) return;
    // Example: least 0, most 5, given 6 reads "takes at most 5 arguments (6 given)"; "at least" is
    // used only when fewer than least came.
    const std::string wanted = least == most   ? "exactly " + count_words(least)
                               : given < least ? "at least " + count_words(least)
                                               : "at most " + count_words(most);
    throw TypeError(name + " takes " + wanted + " (" + std::to_string(given) + " given)");
}

void check_kind(const Value& value, bool accepted, std::string_view entry, std::size_t position,
                std::string_view wanted) {
    if (accepted) return;
    throw TypeError(std::string(entry) + "() argument " + std::to_string(position) + " must be " +
                    std::string(wanted) + ", not " + value.kind_name());
}

const std::string& text_at(const Args& args, std::string_view entry, std::size_t position) {
    // Positions count from 1; at() throws std::out_of_range for a position past the count.
    const Value& value = args.positional.at(position - 1);
    check_kind(value, value.is_text(), entry, position, "str");
    return value.text().value;
}

} // namespace ltsb::host
