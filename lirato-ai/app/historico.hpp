#pragma once
// The history file "histórico.txt" in the working directory: opened for one record, appended
// to, closed. Written, never read.

#include <string_view>

namespace lirato {

enum class HistoryMode {
    UpdateAppend, // read and write access, every write at the end
    Append,       // write access alone
};

class HistoryFile {
public:
    // Opens the file, creating it when missing. Throws std::system_error naming the file.
    explicit HistoryFile(HistoryMode mode);
    // Closes the file if still open (errors are not reported from here: call close()).
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    // Appends the text and a line feed as one write. Throws std::system_error.
    void write_line(std::string_view text);
    // Closes the file. Throws std::system_error when closing fails.
    void close();

private:
    int fd_ = -1;
};

} // namespace lirato
