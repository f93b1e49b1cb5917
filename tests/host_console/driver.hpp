#pragma once
// Runs the test driver program (console_driver.cpp) with standard input from given bytes.

#include <filesystem>
#include <string>
#include <vector>

namespace host_console_test {

struct DriverResult {
    int status = -1; // exit status, or 128 + signal
    std::string out, err;
    std::vector<std::string> transcript; // the LTSB_TRANSCRIPT lines
};

// Standard input is a regular file holding `input` (so not a terminal).
DriverResult run_driver(const std::vector<std::string>& steps, const std::string& input);

std::filesystem::path driver_path();

// A fresh folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes `text` into a file of that name here; executable when asked.
    std::filesystem::path file(const std::string& name, const std::string& text,
                               bool executable = false) const;

private:
    std::filesystem::path path_;
};

} // namespace host_console_test
