#pragma once
// A file typed by the user, open for reading only when it is a regular, non-empty file.

#include <string>

namespace PIL::detail {

// A read descriptor on a regular, non-empty file; closed with the object. Move-only.
class RegularFile {
public:
    // Opens `path` exactly as given, without ever blocking (a FIFO or a device is refused, not
    // read). Throws FileOpenError (cannot open; a name holding a NUL byte), NotAFileError (a
    // folder, a FIFO, a device) or UnidentifiedImageError (an empty file), naming the path.
    static RegularFile open(const std::string& path);

    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&&) = delete;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int fd() const { return fd_; }

private:
    explicit RegularFile(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace PIL::detail
