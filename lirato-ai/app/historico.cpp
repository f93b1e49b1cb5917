#include "app/historico.hpp"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace lirato {
namespace {

// The name in UTF-8 on the file system, in the working directory.
constexpr const char* file_name = "histórico.txt";

int open_flags(HistoryMode mode) {
    const int access = mode == HistoryMode::UpdateAppend ? O_RDWR : O_WRONLY;
    return access | O_APPEND | O_CREAT | O_CLOEXEC;
}

[[noreturn]] void fail(int error, const std::string& what) {
    throw HistoryError(error, std::generic_category(), what);
}

std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = sequence_length(lead);
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        if (length > 2) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace

HistoryFile::HistoryFile(HistoryMode mode) : fd_(::open(file_name, open_flags(mode), 0666)) {
    if (fd_ < 0) fail(errno, file_name);
}

HistoryFile::~HistoryFile() {
    if (fd_ >= 0) ::close(fd_);
}

void HistoryFile::write_record(std::initializer_list<std::string_view> lines) {
    // The file's encoding is UTF-8: a line that is not valid UTF-8 cannot be stored, and the
    // record is refused before any byte of it reaches the file.
    std::string record;
    for (const std::string_view line : lines) {
        if (!is_utf8(line)) fail(EILSEQ, file_name);
        record += line;
        record += '\n';
    }
    struct stat before {};
    if (::fstat(fd_, &before) != 0) fail(errno, file_name);
    // One call normally stores the whole record. After a short write (a full disk, a file-size
    // limit) the rest is tried again, which either finishes it or tells why it cannot be.
    for (std::string_view left = record; !left.empty();) {
        const ssize_t n = ::write(fd_, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            // No half record stays behind. Should even that fail, the write's reason is still
            // the one worth telling.
            if (::ftruncate(fd_, before.st_size) != 0) fail(error, file_name);
            fail(error, file_name);
        }
        left.remove_prefix(static_cast<std::size_t>(n));
    }
}

void HistoryFile::close() {
    const int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) fail(errno, file_name);
}

} // namespace lirato
