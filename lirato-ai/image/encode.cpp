#include "image/encode.hpp"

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

// Float samples hold linear light from 0 to 1: libvips reads a float RGB TIFF as scRGB, and a
// float grey one is taken the same way. Converted as libvips converts scRGB, so the picture is
// the image's, never the black of a bare cast. An alpha band of 0 to 1 becomes 0 to 255.
VImage float_to_eight_bit(const VImage& image) {
    const int colour_bands = image.bands() >= 3 ? 3 : 1;
    VImage colour = image.extract_band(0, VImage::option()->set("n", colour_bands));
    if (colour_bands == 1) colour = VImage::bandjoin({colour, colour, colour});
    const VImage converted =
        colour.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB))
            .colourspace(colour_bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
    if (image.bands() == colour_bands) return converted;
    const VImage alpha = (image.extract_band(colour_bands) * 255.0).cast(VIPS_FORMAT_UCHAR);
    return converted.bandjoin(alpha);
}

// 8-bit and 16-bit samples go as they are (the savers bring 16 bits down where they must);
// float samples are converted; anything else has no faithful 8-bit form without knowing the
// range the file meant, and is refused rather than sent as a picture that is not the image.
VImage with_savable_samples(const VImage& image) {
    switch (image.format()) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_USHORT:
        return image;
    case VIPS_FORMAT_FLOAT:
    case VIPS_FORMAT_DOUBLE:
        return float_to_eight_bit(image);
    default:
        throw SampleFormatError(std::string("amostras do tipo ") +
                                vips_enum_nick(VIPS_TYPE_BAND_FORMAT, image.format()) +
                                " não podem ser enviadas");
    }
}

gint64 write_to_sink(VipsTargetCustom*, const void* data, gint64 length, void* sink) {
    const auto& out = *static_cast<const ByteSink*>(sink);
    return out(static_cast<const char*>(data), static_cast<std::size_t>(length)) ? length : -1;
}

// A target that hands each block the saver writes straight to `out`: the encoded image is never
// held in a buffer of the library's own.
vips::VTarget target_into(const ByteSink& out) {
    VipsTargetCustom* custom = vips_target_custom_new();
    g_signal_connect(custom, "write", G_CALLBACK(write_to_sink), const_cast<ByteSink*>(&out));
    return vips::VTarget(VIPS_TARGET(custom));
}

void save_png(const VImage& image, const Layout& layout, const ByteSink& out) {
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
    pixels.pngsave_target(target_into(out), options);
}

void save_jpeg(const VImage& image, const ByteSink& out) {
    // jpegsave brings 16-bit samples down to 8 bits and writes CMYK as CMYK. Stripped, as
    // without it libvips would add an EXIF block, and the user's location must not travel.
    image.jpegsave_target(target_into(out), VImage::option()->set("Q", 75)->set("strip", true));
}

} // namespace

std::string encode_for_request(const VImage& image, const ByteSink& out) {
    const Layout layout = layout_of(image);
    const VImage pixels = with_savable_samples(image);
    if (wants_png(layout)) {
        save_png(pixels, layout, out);
        return "image/png";
    }
    save_jpeg(pixels, out);
    return "image/jpeg";
}

} // namespace PIL::detail
