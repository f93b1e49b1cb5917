#pragma once
// The error report: one line on standard error naming the error that ended the program.

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lirato {

// The error's kind as a developer writes it ("std::runtime_error", "ltsb::AttributeError").
std::string error_kind(const std::exception& error);

// "lirato-ai: <kind>: <message>" (or "lirato-ai: <kind>" when the message is empty), on one
// line: line breaks in the message become spaces, and every non-empty secret found in it is
// masked, so an access key never reaches the report.
std::string error_line(std::string_view kind, std::string_view message,
                       const std::vector<std::string>& secrets);

// Writes the line for `error` and a line feed to `err`, masking the program's access keys.
void report_error(std::ostream& err, const std::exception& error);
// The same for an error that is no std::exception (the keyboard interrupt, or an unknown one).
void report_error(std::ostream& err, std::string_view kind);

} // namespace lirato
