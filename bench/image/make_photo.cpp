// image_bench_make DIR [huge]
// Writes DIR/photo24mp.jpg (6000x4000, quality 92) and DIR/photo24mp.png (the same pixels): a
// photo-like picture, smooth gradients under noise, so neither format finds it easy. With
// "huge", also DIR/huge16.png: 11,400 x 11,400 (130 megapixels, under the pixel limit) 16-bit
// RGBA noise, whose encoded form is far past what one request can carry.

#include <cstdio>
#include <string>
#include <vips/vips8>

namespace {

using vips::VImage;

constexpr int width = 6000;
constexpr int height = 4000;

VImage photo() {
    const VImage xyz = VImage::xyz(width, height);
    const VImage x = xyz[0] / width;
    const VImage y = xyz[1] / height;
    const VImage waves = ((x * 25).sin() + (y * 17).cos()) * 20;
    const VImage base =
        VImage::bandjoin({x * 200 + waves, y * 180 + 30 - waves, (x + y) * 100 + 20});
    const auto noise = [] {
        return VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0));
    };
    const VImage grain = VImage::bandjoin({noise(), noise(), noise()}) - 128;
    return (base + grain)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Noise in all four bands, 16 bits a sample: what an oversized scan or render can hold.
VImage huge() {
    constexpr int side = 11'400;
    const auto noise = [] {
        return VImage::gaussnoise(side, side, VImage::option()->set("sigma", 40.0)) * 256;
    };
    return VImage::bandjoin({noise(), noise(), noise(), noise()})
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s DIR [huge]\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0]) != 0) return 1;
    const std::string dir = argv[1];
    try {
        photo().jpegsave((dir + "/photo24mp.jpg").c_str(),
                         VImage::option()->set("Q", 92)->set("strip", true));
        VImage::new_from_file((dir + "/photo24mp.jpg").c_str())
            .pngsave((dir + "/photo24mp.png").c_str());
        if (argc == 3 && std::string(argv[2]) == "huge")
            huge().pngsave((dir + "/huge16.png").c_str(), VImage::option()->set("compression", 1));
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
