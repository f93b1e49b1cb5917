#pragma once
// The history file "histórico.txt" in the working directory: opened for one record, appended
// to, closed. Written, never read.

#include <initializer_list>
#include <string_view>
#include <system_error>

namespace lirato {

// The history file could not be opened, written or closed; code() holds the system's reason.
struct HistoryError : std::system_error {
    using std::system_error::system_error;
};

enum class HistoryMode {
    UpdateAppend, // read and write access, every write at the end
    Append,       // write access alone
};

class HistoryFile {
public:
    // Opens the file, creating it when missing. Throws HistoryError naming the file.
    explicit HistoryFile(HistoryMode mode);
    // Closes the file if still open (errors are not reported from here: call close()).
    ~HistoryFile();
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    // Appends one record: each line followed by a line feed, all in one write. A record is
    // stored whole or not at all: a line that is not valid UTF-8 is refused (EILSEQ) before
    // anything is written, and a write that fails part way puts the file back to its length
    // before the record. Throws HistoryError naming the file.
    void write_record(std::initializer_list<std::string_view> lines);
    // Closes the file. Throws HistoryError when closing fails.
    void close();

private:
    int fd_ = -1;
};

} // namespace lirato
