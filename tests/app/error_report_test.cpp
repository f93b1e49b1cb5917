// The one-line error report.

#include "app/error_report.hpp"

#include <gtest/gtest.h>
#include <ios>
#include <sstream>
#include <stdexcept>

namespace {

namespace app {
struct LocalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace app

TEST(ErrorReport, KindNamesTheDynamicType) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        std::string kind;
    };
    const Case cases[] = {
        {"runtime_error", std::make_exception_ptr(std::runtime_error("x")), "std::runtime_error"},
        {"out_of_range", std::make_exception_ptr(std::out_of_range("x")), "std::out_of_range"},
        {"own type", std::make_exception_ptr(app::LocalError("x")),
         "(anonymous namespace)::app::LocalError"},
        {"ABI tag dropped", std::make_exception_ptr(std::ios_base::failure("x")),
         "std::ios_base::failure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            EXPECT_EQ(lirato::error_kind(e), c.kind);
        }
    }
}

TEST(ErrorReport, LineIsOneLineAndNeverShowsAKey) {
    struct Case {
        const char* name;
        std::string message;
        std::vector<std::string> secrets;
        std::string line;
    };
    const Case cases[] = {
        {"plain", "mixer: no device", {}, "lirato-ai: K: mixer: no device"},
        {"empty message", "", {}, "lirato-ai: K"},
        {"line breaks", "a\nb\r\nc", {}, "lirato-ai: K: a b  c"},
        {"key masked everywhere",
         "key=SECRET1 again SECRET1",
         {"SECRET1", ""},
         "lirato-ai: K: key=*** again ***"},
        {"empty secret ignored", "abc", {""}, "lirato-ai: K: abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lirato::error_line("K", c.message, c.secrets), c.line);
    }
}

TEST(ErrorReport, WritesOneTerminatedLine) {
    std::ostringstream err;
    lirato::report_error(err, std::runtime_error("falhou\nde novo"));
    EXPECT_EQ(err.str(), "lirato-ai: std::runtime_error: falhou de novo\n");
}

} // namespace
