// image_bench_make DIR
// Writes DIR/photo24mp.jpg (6000x4000, quality 92) and DIR/photo24mp.png (the same pixels): a
// photo-like picture, smooth gradients under noise, so neither format finds it easy.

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    if (VIPS_INIT(argv[0]) != 0) return 1;
    const std::string dir = argv[1];
    try {
        photo().jpegsave((dir + "/photo24mp.jpg").c_str(),
                         VImage::option()->set("Q", 92)->set("strip", true));
        VImage::new_from_file((dir + "/photo24mp.jpg").c_str())
            .pngsave((dir + "/photo24mp.png").c_str());
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
