#include "image/vips_image.hpp"

#include "image/quoted_path.hpp"
#include "image/vips_runtime.hpp"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace PIL::detail {
namespace {

using vips::VImage;

// Twice the 89,478,485 pixels above which the original image package starts to warn.
constexpr std::uint64_t max_pixels = 178'956'970;

// libvips's text, one message per line, as one line: error reports are one line long.
std::string one_line(const vips::VError& error) {
    std::string text = error.what();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, "; ");
    }
    return text;
}

[[noreturn]] void cannot_read(const std::string& path, int error) {
    throw std::runtime_error("imagem " + quoted(path) + ": " + std::strerror(error));
}

// Reads `size` bytes at `offset`, fewer only at the end of the file.
std::string read_at(int fd, std::size_t size, off_t offset, const std::string& path) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, bytes.data() + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) cannot_read(path, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// BMP has no loader of its own in libvips: only ImageMagick's buffer loader reads it, and that
// loader is let in for files that start as a BMP does and nothing else.
std::shared_ptr<const std::string> bmp_bytes(int fd, const std::string& path) {
    if (read_at(fd, 2, 0, path) != "BM") return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0) cannot_read(path, errno);
    return std::make_shared<const std::string>(
        read_at(fd, static_cast<std::size_t>(info.st_size), 0, path));
}

vips::VSource source_of(int fd, const std::string& path) {
    try {
        return vips::VSource::new_from_descriptor(fd);
    } catch (const vips::VError& e) {
        throw std::runtime_error("imagem " + quoted(path) + ": " + one_line(e));
    }
}

struct BlobUnref {
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

// Sequential access, so the pixels stream through once when encoded, and a damaged file is an
// error there rather than a grey fill.
VImage load(const std::optional<vips::VSource>& source,
            const std::shared_ptr<const std::string>& bmp) {
    const auto options = [] {
        return VImage::option()
            ->set("access", VIPS_ACCESS_SEQUENTIAL)
            ->set("fail_on", VIPS_FAIL_ON_ERROR);
    };
    if (!bmp) return VImage::new_from_source(*source, "", options());
    // The blob borrows the bytes, which the image keeps alive for as long as it can be loaded.
    const std::unique_ptr<VipsBlob, BlobUnref> blob(
        vips_blob_new(nullptr, bmp->data(), bmp->size()));
    return VImage::magickload_buffer(blob.get(), options());
}

void check_pixel_count(const VImage& image, const std::string& path) {
    const auto pixels =
        static_cast<std::uint64_t>(image.width()) * static_cast<std::uint64_t>(image.height());
    if (pixels > max_pixels) {
        throw DecompressionBombError("imagem " + quoted(path) + ": " + std::to_string(pixels) +
                                     " pixels, acima do limite de " + std::to_string(max_pixels));
    }
}

} // namespace

VImage VipsImage::load_header(const Origin& origin, const std::string& path) {
    try {
        return load(origin.source, origin.bmp);
    } catch (const vips::VError& e) {
        throw UnidentifiedImageError("imagem " + quoted(path) +
                                     ": formato não reconhecido: " + one_line(e));
    }
}

VipsImage VipsImage::open(int fd, const std::string& path) {
    ensure_vips_ready();
    // libvips's error buffer accumulates; an earlier failure's text must not reach this one.
    vips_error_clear();
    Origin origin;
    origin.bmp = bmp_bytes(fd, path);
    if (!origin.bmp) origin.source = source_of(fd, path);
    const VImage header = load_header(origin, path);
    check_pixel_count(header, path);
    return VipsImage(path, std::move(origin), header.width(), header.height());
}

std::string VipsImage::encode(std::uint64_t max_bytes,
                              const std::function<void(const char*, std::size_t)>& write) const {
    vips_error_clear();
    const VImage image = load_header(origin_, path_);
    // The file may have changed since it was opened.
    check_pixel_count(image, path_);
    std::uint64_t written = 0;
    bool too_large = false;
    const ByteSink counted = [&](const char* bytes, std::size_t size) {
        if (size > max_bytes - written) {
            too_large = true;
            return false;
        }
        written += size;
        write(bytes, size);
        return true;
    };
    try {
        return encode_for_request(image, counted);
    } catch (const SampleFormatError& e) {
        throw UnsupportedImageError("imagem " + quoted(path_) + ": " + e.what());
    } catch (const vips::VError& e) {
        if (too_large)
            throw EncodedTooLargeError("imagem " + quoted(path_) + ": codificada, passa de " +
                                       std::to_string(max_bytes) + " bytes");
        throw DamagedImageError("imagem " + quoted(path_) +
                                ": não foi possível decodificar: " + one_line(e));
    }
}

} // namespace PIL::detail
