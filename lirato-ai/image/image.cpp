#include "image/image.hpp"

#include "image/encode.hpp"
#include "image/regular_file.hpp"
#include "image/vips_runtime.hpp"

#include <cstdint>
#include <vips/vips8>

namespace PIL {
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

// The library's reader over the file; it keeps a descriptor of its own, so `file` may go.
vips::VSource source_of(const detail::RegularFile& file, const std::string& path) {
    try {
        return vips::VSource::new_from_descriptor(file.fd());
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

// A sequential image streams its pixels once, so each encoding loads anew from the source,
// which keeps the file open for the life of the image.
struct Image::Impl {
    std::string path;
    vips::VSource source;
    int width;
    int height;
};

Image Image::open(const std::string& path) {
    detail::ensure_vips_ready();
    // libvips's error buffer accumulates; an earlier failure's text must not reach this one.
    vips_error_clear();
    auto source = source_of(detail::RegularFile::open(path), path);
    const VImage header = load_header(source, path);
    check_pixel_count(header, path);
    return Image(std::make_shared<const Impl>(
        Impl{path, std::move(source), header.width(), header.height()}));
}

int Image::width() const {
    return impl_->width;
}
int Image::height() const {
    return impl_->height;
}

Encoded Image::encode() const {
    vips_error_clear();
    const VImage image = load_header(impl_->source, impl_->path);
    // The file may have changed since it was opened.
    check_pixel_count(image, impl_->path);
    try {
        return detail::encode_for_request(image);
    } catch (const vips::VError& e) {
        throw std::runtime_error("imagem " + quoted(impl_->path) +
                                 ": não foi possível decodificar: " + one_line(e));
    }
}

} // namespace PIL
