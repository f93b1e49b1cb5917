/*
 * Builds the image fixtures on disk. Small flat-colour images are drawn with libvips and saved
 * through its JPEG, PNG, WebP, TIFF, HEIF and ImageMagick savers. The GIF, the header-only PNGs
 * and the non-image files are put together byte by byte. write_all starts libvips and then runs
 * write_images. Next it renames the bracketed file, halves the noise images and writes the
 * hand-made files, in that order. Every drawn image shares one width and height.
 */
#include "fixtures.hpp"

#include <fstream>
#include <stdexcept>
#include <vips/vips8>
#include <zlib.h>

namespace fixtures {
namespace {

using vips::VImage;
namespace fs = std::filesystem;

// Size of every drawn image and of each GIF frame and TIFF page; the tests expect 64x48.
constexpr int width = 64;
constexpr int height = 48;

// Throws with libvips's error text when setup fails; both public writers call this before drawing.
void start_vips() {
    if (VIPS_INIT("image-fixtures") != 0) throw std::runtime_error(vips_error_buffer());
}

// Adding an n-entry colour to the one-band black image gives an n-band image of that constant
// colour, so red's three values give 3 bands. The cast to 8-bit samples and the interpretation tag
// decide how the savers treat those bands.
VImage flat(const std::vector<double>& colour, VipsInterpretation interpretation) {
    return (VImage::black(width, height) + colour)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", interpretation));
}

VImage rgb(const std::vector<double>& colour) {
    return flat(colour, VIPS_INTERPRETATION_sRGB);
}

VImage grey(double level) {
    return flat({level}, VIPS_INTERPRETATION_B_W);
}

// Casting to 16 bits before the multiply scales each 8-bit level by 256, so grey 90 becomes 23040.
// Casting the product back keeps the samples at 16 bits.
VImage sixteen_bit(const VImage& image, VipsInterpretation interpretation) {
    return (image.cast(VIPS_FORMAT_USHORT) * 256)
        .cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation", interpretation));
}

// Frames stacked top to bottom, which the GIF and TIFF savers write as frames or pages.
VImage stacked(const std::vector<VImage>& frames) {
    // Joining with one image across stacks the frames vertically, so three frames give 64x144.
    // page-height then marks each 48-row band as its own page or frame.
    VImage all = VImage::arrayjoin(frames, VImage::option()->set("across", 1));
    all.set("page-height", height);
    return all;
}

// Three bands of Gaussian noise on a larger 640x480 canvas, tagged as sRGB.
VImage noise() {
    const auto plane = [] { return VImage::gaussnoise(640, 480); };
    return VImage::bandjoin({plane(), plane(), plane()})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the first half of the bytes, rounded down, so the header survives while the pixel data
// ends early.
void cut_in_half(const fs::path& path) {
    const std::string bytes = read_file(path);
    write_file(path, bytes.substr(0, bytes.size() / 2));
}

// Four bytes, most significant first. Each char cast keeps only the low eight bits of its shift,
// so 12470 gives 00 00 30 B6.
std::string big_endian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

// Lays out a PNG chunk as length, type, data and CRC. The length counts only the data, while the
// CRC-32 covers type and data together.
std::string png_chunk(const std::string& type, const std::string& data) {
    const std::string typed = type + data;
    const auto crc =
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return big_endian(static_cast<std::uint32_t>(data.size())) + typed +
           big_endian(static_cast<std::uint32_t>(crc));
}

// The first rows of a grey image, deflated without ending the stream.
std::string deflated_rows(std::uint32_t width_px, int rows) {
    // Each grey row is one filter byte plus one byte per pixel, all zero. Two rows of 12470 pixels
    // make 24942 bytes.
    std::string raw(static_cast<std::size_t>(rows) * (width_px + 1), '\0');
    // The extra 1024 bytes leave deflate room in case its output comes out larger than its input.
    std::string out(raw.size() + 1024, '\0');
    z_stream stream{};
    deflateInit(&stream, Z_DEFAULT_COMPRESSION);
    stream.next_in = reinterpret_cast<Bytef*>(raw.data());
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_SYNC_FLUSH writes out all input but no end-of-stream block, so a reader gets these rows
    // and then finds the data cut off. total_out trims the buffer to what was written.
    deflate(&stream, Z_SYNC_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string little_endian(std::uint16_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Bits packed low bit first, as GIF's LZW streams are.
class BitWriter {
public:
    // Appends the low `bits` bits of code, lowest first, and starts a new zero byte whenever the
    // last one is full. On an empty writer, put(4, 3) and then put(1, 3) give the single byte
    // 0x0C.
    void put(unsigned code, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (used_ == 0) bytes_.push_back('\0');
            bytes_.back() = static_cast<char>(bytes_.back() | (((code >> i) & 1u) << used_));
            used_ = (used_ + 1) % 8;
        }
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    // The number of bits already filled in the last byte, from 0 to 7; 0 means the next bit needs
    // a new byte.
    int used_ = 0;
};

// One frame of a single colour index, LZW-coded with a clear code before every two pixels, so
// that the code size stays at 3 bits (a 4-colour table: clear is 4, end 5).
std::string gif_frame(std::uint8_t index) {
    BitWriter bits;
    // 64 x 48 = 3072 pixels make 1536 groups of three 3-bit codes. With the end code that is 13827
    // bits, or 1729 bytes.
    for (int pixel = 0; pixel < width * height; pixel += 2) {
        bits.put(4, 3);
        bits.put(index, 3);
        bits.put(index, 3);
    }
    bits.put(5, 3);
    std::string out{'\x02'}; // minimum code size
    // Splits the data into sub-blocks of at most 255 bytes, each preceded by its length: here six
    // full blocks and one of 199.
    for (std::size_t at = 0; at < bits.bytes().size(); at += 255) {
        const std::string block = bits.bytes().substr(at, 255);
        out += static_cast<char>(block.size());
        out += block;
    }
    // A zero-length block ends the frame's data.
    return out + '\0';
}

// A GIF of three frames (red, green, blue) with a global palette and no transparency; libvips's
// own GIF writer always adds a transparent colour, which would hide the palette case.
std::string three_frame_gif() {
    std::string gif = "GIF89a" + little_endian(width) + little_endian(height) +
                      std::string{'\x91', 0, 0}; // 4-colour global table
    // Palette entries 0 to 2 are red, green and blue, so frame n, drawn with index n, shows the
    // n-th colour. The three zero bytes after them make the fourth entry black.
    for (const auto* colour : {&red, &green, &blue}) {
        for (double level : *colour)
            gif += static_cast<char>(static_cast<unsigned char>(level));
    }
    gif += std::string(3, '\0');
    // Each frame is a graphic control extension, then an image descriptor covering the whole
    // canvas with a zero flag byte, then the coded pixels.
    for (std::uint8_t index = 0; index < 3; ++index) {
        gif += std::string{'\x21', '\xF9', 4, 0, 10, 0, 0, 0}; // 0.1 s, no transparency
        gif += '\x2C' + little_endian(0) + little_endian(0) + little_endian(width) +
               little_endian(height) + '\0';
        gif += gif_frame(index);
    }
    // 0x3B is the GIF trailer that ends the file.
    return gif + '\x3B';
}

// Samples other than 8 or 16 bits: float ones from 0 to 1 (linear light, as image editors write
// a float TIFF) and 32-bit integers.
void write_unusual_samples(const fs::path& dir) {
    const auto at = [&](const char* name) { return (dir / name).string(); };
    // A float plane of 1.0 everywhere, scaled per band by the linear values; the scRGB tag marks
    // the samples as linear light.
    const VImage level = (VImage::black(width, height) + 1.0).cast(VIPS_FORMAT_FLOAT);
    const VImage colour =
        VImage::bandjoin(
            {level * float_linear[0], level * float_linear[1], level * float_linear[2]})
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_scRGB));
    colour.tiffsave(at("float_rgb.tif").c_str());
    // The tests expect the 0.5 alpha band back as 128. The last image holds 70000, which is above
    // what a 16-bit sample can store, so it keeps 32-bit unsigned samples.
    colour.bandjoin(level * 0.5).tiffsave(at("float_rgba.tif").c_str());
    (level * float_linear[0])
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
        .tiffsave(at("float_grey.tif").c_str());
    ((VImage::black(width, height) + 70000).cast(VIPS_FORMAT_UINT))
        .tiffsave(at("uint32.tif").c_str());
}

// BMP through ImageMagick's saver (libvips has none of its own), and files that start like one
// or are another format ImageMagick alone reads.
void write_bmps(const fs::path& dir) {
    const auto at = [&](const char* name) { return (dir / name).string(); };
    // The format option picks the ImageMagick coder, whatever the extension says.
    rgb(red).magicksave(at("rgb.bmp").c_str(), VImage::option()->set("format", "bmp"));
    rgb(blue).bandjoin_const({128}).magicksave(at("rgba.bmp").c_str(),
                                               VImage::option()->set("format", "bmp"));
    rgb(green).magicksave(at("rgb.ico").c_str(), VImage::option()->set("format", "ico"));
    // Only the first two bytes match the start of a BMP; the rest is plain text.
    write_file(dir / "bm_text.bmp", "BM, but a text and no picture\n");
}

void write_images(const fs::path& dir) {
    const auto at = [&](const char* name) { return (dir / name).string(); };
    rgb(red).jpegsave(at("rgb.jpg").c_str());
    grey(90).jpegsave(at("grey.jpg").c_str());
    flat({10, 200, 30, 40}, VIPS_INTERPRETATION_CMYK).jpegsave(at("cmyk.jpg").c_str());
    rgb(green).pngsave(at("rgb.png").c_str());
    rgb(blue).bandjoin_const({128}).pngsave(at("rgba.png").c_str());
    // Saved as an indexed PNG, so a reader meets a palette rather than RGB samples.
    rgb(red).pngsave(at("palette.png").c_str(), VImage::option()->set("palette", true));
    grey(90).bandjoin_const({128}).pngsave(at("grey_alpha.png").c_str());
    sixteen_bit(rgb(green), VIPS_INTERPRETATION_RGB16).pngsave(at("rgb16.png").c_str());
    sixteen_bit(grey(90), VIPS_INTERPRETATION_GREY16).pngsave(at("grey16.png").c_str());
    rgb(blue).webpsave(at("rgb.webp").c_str());
    rgb(blue).bandjoin_const({128}).webpsave(at("rgba.webp").c_str());
    stacked({rgb(red), rgb(green), rgb(blue)}).tiffsave(at("pages.tif").c_str());
    sixteen_bit(grey(90), VIPS_INTERPRETATION_GREY16).tiffsave(at("grey16.tif").c_str());
    grey(90).bandjoin_const({128}).tiffsave(at("grey_alpha.tif").c_str());
    rgb(green).heifsave(at("rgb.avif").c_str(),
                        VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
    // The next two files hold content that contradicts their extension, so that tests can check
    // the format is told from the bytes.
    rgb(green).pngsave(at("png_named.jpg").c_str());
    rgb(red).jpegsave(at("jpeg_named.png").c_str());
    // write_all renames this file once it is saved.
    rgb(red).jpegsave(at("shot.jpg").c_str());
    // Both noise images are saved whole here, and write_all halves them afterwards.
    noise().jpegsave(at("truncated.jpg").c_str());
    noise().pngsave(at("truncated.png").c_str());
    write_unusual_samples(dir);
    write_bmps(dir);
}

} // namespace

// Writes the same kind of noise as the private helper but at the caller's size. It starts libvips
// itself, so it works without write_all.
void write_noise_png(const fs::path& path, int width_px, int height_px) {
    start_vips();
    const auto plane = [&] { return VImage::gaussnoise(width_px, height_px); };
    VImage::bandjoin({plane(), plane(), plane()})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(path.string().c_str());
}

void write_file(const fs::path& path, const std::string& bytes) {
    // trunc empties an existing file first, so a shorter write leaves no old bytes behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state catches both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string header_only_png(std::uint32_t width_px, std::uint32_t height_px) {
    // IHDR: size, bit depth 8, colour type 0 (grey), deflate, adaptive filters, no interlace.
    const std::string ihdr =
        big_endian(width_px) + big_endian(height_px) + std::string{8, 0, 0, 0, 0};
    // The signature has an explicit length of 8, so exactly those bytes are used. No IEND chunk
    // follows the cut-off IDAT.
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) +
           png_chunk("IDAT", deflated_rows(width_px, 2));
}

void write_all(const fs::path& dir) {
    start_vips();
    write_images(dir);
    // A saver reads "[...]" in a file name as options: this name is given afterwards.
    fs::rename(dir / "shot.jpg", dir / "shot[0]");
    // Both noise files lose their second half here, after being written in full.
    cut_in_half(dir / "truncated.jpg");
    cut_in_half(dir / "truncated.png");
    write_file(dir / "frames.gif", three_frame_gif());
    // 12470 x 14351 = 178,956,970 pixels. One more row, 14352, gives 178,969,440, which is 12,470
    // more.
    write_file(dir / "at_limit.png", header_only_png(12470, 14351));
    write_file(dir / "over_limit.png", header_only_png(12470, 14352));
    write_file(dir / "text.jpg", "Isto não é uma imagem.\n");
    write_file(dir / "matrix.txt", "2 2\n1 2\n3 4\n");
    write_file(dir / "drawing.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"></svg>\n");
}

} // namespace fixtures
