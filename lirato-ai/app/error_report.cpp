#include "app/error_report.hpp"

#include "settings/settings.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace lirato {
namespace {

// libstdc++ tags some names with their ABI ("std::ios_base::failure[abi:cxx11]"); the tag says
// nothing to a reader.
std::string without_abi_tag(std::string name) {
    const auto tag = name.find("[abi:");
    if (tag != std::string::npos) {
        const auto end = name.find(']', tag);
        if (end != std::string::npos) name.erase(tag, end - tag + 1);
    }
    return name;
}

void mask(std::string& text, const std::string& secret) {
    if (secret.empty()) return;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
        text.replace(at, secret.size(), "***");
}

std::vector<std::string> access_keys() {
    return {settings::gemini_api_key(), settings::recognition_key()};
}

} // namespace

std::string error_kind(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return without_abi_tag(status == 0 && demangled ? demangled.get() : mangled);
}

std::string error_line(std::string_view kind, std::string_view message,
                       const std::vector<std::string>& secrets) {
    std::string text(message);
    for (const auto& secret : secrets)
        mask(text, secret);
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    std::string line = "lirato-ai: " + std::string(kind);
    if (!text.empty()) line += ": " + text;
    return line;
}

void report_error(std::ostream& err, const std::exception& error) {
    err << error_line(error_kind(error), error.what(), access_keys()) << '\n' << std::flush;
}

void report_error(std::ostream& err, std::string_view kind) {
    err << error_line(kind, "", {}) << '\n' << std::flush;
}

} // namespace lirato
