// An image file's bytes through the same libvips work the program loads as its module: the
// header read, then the image decoded and encoded for the request. Only the image step's own
// errors may come out.

#include "image/vips_image.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Larger pictures only cost time here: the pixel limit itself is tested, not fuzzed.
constexpr std::int64_t max_fuzzed_pixels = 1 << 22;

struct MemoryFile {
    MemoryFile() : fd(::memfd_create("fuzz-image", MFD_CLOEXEC)) {}
    ~MemoryFile() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const MemoryFile file;
    if (file.fd < 0 || ::write(file.fd, data, size) != static_cast<ssize_t>(size)) return 0;
    ::lseek(file.fd, 0, SEEK_SET);
    try {
        const auto image = PIL::detail::VipsImage::open(file.fd, "fuzz");
        if (std::int64_t{image.width()} * image.height() > max_fuzzed_pixels) return 0;
        std::size_t bytes = 0;
        const std::string mime = image.encode(
            std::uint64_t{64} << 20, [&bytes](const char*, std::size_t size) { bytes += size; });
        if (bytes == 0 || mime.empty()) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
