#include "image/regular_file.hpp"

#include "image/image.hpp"
#include "image/quoted_path.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace PIL::detail {
namespace {

[[noreturn]] void cannot_open(const std::string& path, int error, const std::string& why = {}) {
    throw FileOpenError(error, std::generic_category(),
                        "imagem " + quoted(path) + (why.empty() ? "" : ": " + why));
}

void require_regular_non_empty(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) cannot_open(path, errno);
    if (S_ISDIR(info.st_mode)) throw NotAFileError("imagem " + quoted(path) + ": é uma pasta");
    if (!S_ISREG(info.st_mode))
        throw NotAFileError("imagem " + quoted(path) + ": não é um arquivo comum");
    // What the image package says of an empty file: no image in it.
    if (info.st_size == 0)
        throw UnidentifiedImageError("imagem " + quoted(path) + ": arquivo vazio");
}

} // namespace

RegularFile RegularFile::open(const std::string& path) {
    // The C call would stop at a NUL byte and open some other file.
    if (path.find('\0') != std::string::npos) cannot_open(path, EINVAL, "nome com byte nulo");
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the type is checked on the
    // descriptor itself, so nothing can swap the file between the check and the read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannot_open(path, errno);
    RegularFile file(fd);
    require_regular_non_empty(fd, path);
    return file;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

} // namespace PIL::detail
