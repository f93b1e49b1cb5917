#include "image/vips_image.hpp"

#include "image/encode.hpp"
#include "image/vips_runtime.hpp"

#include <cstdint>

namespace PIL::detail {
namespace {

using vips::VImage;

// Twice the 89,478,485 pixels above which the original image package starts to warn.
constexpr std::uint64_t max_pixels = 178'956'970;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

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

vips::VSource source_of(int fd, const std::string& path) {
    try {
        return vips::VSource::new_from_descriptor(fd);
    } catch (const vips::VError& e) {
        throw std::runtime_error("imagem " + quoted(path) + ": " + one_line(e));
    }
}

// Reads the header alone: sequential access, so the pixels stream through once when encoded,
// and a damaged file is an error there rather than a grey fill.
VImage load_header(const vips::VSource& source, const std::string& path) {
    try {
        return VImage::new_from_source(source, "",
                                       VImage::option()
                                           ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                           ->set("fail_on", VIPS_FAIL_ON_ERROR));
    } catch (const vips::VError& e) {
        throw UnidentifiedImageError("imagem " + quoted(path) +
                                     ": formato não reconhecido: " + one_line(e));
    }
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

VipsImage VipsImage::open(int fd, const std::string& path) {
    ensure_vips_ready();
    // libvips's error buffer accumulates; an earlier failure's text must not reach this one.
    vips_error_clear();
    auto source = source_of(fd, path);
    const VImage header = load_header(source, path);
    check_pixel_count(header, path);
    return VipsImage(path, std::move(source), header.width(), header.height());
}

Encoded VipsImage::encode() const {
    vips_error_clear();
    const VImage image = load_header(source_, path_);
    // The file may have changed since it was opened.
    check_pixel_count(image, path_);
    try {
        return encode_for_request(image);
    } catch (const vips::VError& e) {
        throw DamagedImageError("imagem " + quoted(path_) +
                                ": não foi possível decodificar: " + one_line(e));
    }
}

} // namespace PIL::detail
