#include "image/encode.hpp"

#include <memory>
#include <string_view>

namespace PIL::detail {
namespace {

using vips::VImage;

// What of the loaded image decides the container.
struct Layout {
    bool read_from_png;
    bool palette;   // the file held palette indices (PNG or GIF)
    bool gif;       // a palette format whatever the frame holds
    bool has_alpha; // grey + alpha, RGB + alpha
    bool rgb16;
};

Layout layout_of(const VImage& image) {
    const std::string_view loader = image.get_string("vips-loader");
    return Layout{
        .read_from_png = loader.starts_with("pngload"),
        .palette = image.get_typeof("palette-bit-depth") != 0,
        .gif = loader.starts_with("gifload"),
        .has_alpha = image.has_alpha(),
        .rgb16 = image.interpretation() == VIPS_INTERPRETATION_RGB16,
    };
}

bool wants_png(const Layout& layout) {
    return layout.read_from_png || layout.palette || layout.gif || layout.has_alpha;
}

struct BlobUnref {
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};

std::string take_bytes(VipsBlob* saved) {
    const std::unique_ptr<VipsBlob, BlobUnref> blob(saved);
    std::size_t length = 0;
    const auto* data = static_cast<const char*>(vips_blob_get(blob.get(), &length));
    return std::string(data, length);
}

std::string save_png(const VImage& image, const Layout& layout) {
    auto options = VImage::option()->set("strip", true);
    if (layout.palette) {
        // Back to indices without dithering: the colours are the file's own, at most 256 of them.
        options->set("palette", true)->set("dither", 0.0);
    } else {
        // Adaptive filters: a photo's PNG comes out about 15 % smaller than with none.
        options->set("filter", VIPS_FOREIGN_PNG_FILTER_ALL);
    }
    // 16-bit colour carries nothing the description needs and doubles the request.
    const VImage pixels = layout.rgb16 ? image.colourspace(VIPS_INTERPRETATION_sRGB) : image;
    return take_bytes(pixels.pngsave_buffer(options));
}

std::string save_jpeg(const VImage& image) {
    // jpegsave brings 16-bit samples down to 8 bits and writes CMYK as CMYK. Stripped, as
    // without it libvips would add an EXIF block, and the user's location must not travel.
    return take_bytes(image.jpegsave_buffer(VImage::option()->set("Q", 75)->set("strip", true)));
}

} // namespace

Encoded encode_for_request(const VImage& image) {
    const Layout layout = layout_of(image);
    if (wants_png(layout)) return Encoded{"image/png", save_png(image, layout)};
    return Encoded{"image/jpeg", save_jpeg(image)};
}

} // namespace PIL::detail
