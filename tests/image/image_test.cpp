/*
 * Runs each fixture through PIL::Image::open and encode and checks the result against a decision
 * table. The table says which files become PNG or JPEG, with what bands, sample format and centre
 * colour, and which fail with which error. The fixtures are written once into a temporary folder
 * that all tests share, and the folder is removed at exit. Other tests check the failure messages,
 * the encoded-size limit, the pixel-count limit, JPEG quality and stripped metadata, and
 * repeatable output. The last test checks that a file without read rights is refused for an
 * unprivileged process.
 */
#include "fixtures.hpp"
#include "image/image.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips8>

namespace {

namespace fs = std::filesystem;
using vips::VImage;

// Png and Jpeg are successes named after the encoded MIME type; the other outcomes come from which
// exception was caught.
enum class Outcome { Png, Jpeg, Unreadable, Unidentified, Bomb, Undecodable, Unsupported };

// Outcomes are compared as these strings, so a failed assertion prints readable names. "?" is
// reached only by a value outside the enumeration.
const char* name_of(Outcome outcome) {
    switch (outcome) {
    case Outcome::Png:
        return "image/png";
    case Outcome::Jpeg:
        return "image/jpeg";
    case Outcome::Unreadable:
        return "unreadable";
    case Outcome::Unidentified:
        return "UnidentifiedImageError";
    case Outcome::Bomb:
        return "DecompressionBombError";
    case Outcome::Undecodable:
        return "fails when encoded";
    case Outcome::Unsupported:
        return "samples no request carries";
    }
    return "?";
}

// A temporary folder holding every fixture, shared by the tests of this file.
class Fixtures {
public:
    // mkdtemp replaces the XXXXXX in the buffer in place and creates the folder, so the string is
    // edited through data() and then kept as the path. The empty file, the folder and the FIFO are
    // added beside write_all's files, each with an image extension.
    Fixtures() {
        std::string pattern = (fs::temp_directory_path() / "image_test.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        fixtures::write_all(dir_);
        fixtures::write_file(dir_ / "empty.png", "");
        fs::create_directory(dir_ / "folder.png");
        if (::mkfifo((dir_ / "fifo.png").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
    }
    // The destructor removes the whole folder, which is why copying is deleted: two copies would
    // both remove it.
    ~Fixtures() { fs::remove_all(dir_); }
    Fixtures(const Fixtures&) = delete;
    Fixtures& operator=(const Fixtures&) = delete;
    // Joins a file name to the folder and returns it as a string, the form in which paths go to
    // PIL::Image::open here.
    std::string operator/(const std::string& name) const { return (dir_ / name).string(); }
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// Built on first use and destroyed at normal exit, so every test shares one folder and the
// fixtures are written once per run.
const Fixtures& files() {
    static const Fixtures instance;
    return instance;
}

// What opening and encoding a path gave.
struct Result {
    Outcome outcome;
    // Holds the exception text on failure and stays empty on success; image is set whenever open
    // succeeded, even if encoding then failed.
    std::string message;
    std::optional<PIL::Image> image;
    PIL::Encoded encoded;
};

// Opening and encoding are tried apart, so an encode failure still returns the opened image.
// Exceptions other than the six caught here escape and fail the test.
Result open_and_encode(const std::string& path) {
    std::optional<PIL::Image> image;
    try {
        image = PIL::Image::open(path);
    } catch (const PIL::UnidentifiedImageError& e) {
        return {Outcome::Unidentified, e.what(), {}, {}};
    } catch (const PIL::DecompressionBombError& e) {
        return {Outcome::Bomb, e.what(), {}, {}};
    } catch (const PIL::FileOpenError& e) {
        return {Outcome::Unreadable, e.what(), {}, {}};
    } catch (const PIL::NotAFileError& e) {
        return {Outcome::Unreadable, e.what(), {}, {}};
    }
    try {
        PIL::Encoded encoded = image->encode();
        // Any MIME type other than image/png counts as JPEG.
        const auto outcome = encoded.mime_type == "image/png" ? Outcome::Png : Outcome::Jpeg;
        return {outcome, {}, image, std::move(encoded)};
    } catch (const PIL::DamagedImageError& e) {
        return {Outcome::Undecodable, e.what(), image, {}};
    } catch (const PIL::UnsupportedImageError& e) {
        return {Outcome::Unsupported, e.what(), image, {}};
    }
}

// The encoded bytes decoded again, to check what the request carries.
VImage decode(const PIL::Encoded& encoded) {
    // libvips picks the loader from the bytes and records it as "vips-loader", which DecisionTable
    // checks.
    return VImage::new_from_buffer(encoded.data.data(), encoded.data.size(), "");
}

// For 64x48 this reads pixel (32, 24), one value per band.
std::vector<double> centre_pixel(const VImage& image) {
    return image.getpoint(image.width() / 2, image.height() / 2);
}

// Failure rows give only label, path and outcome; bands, colour and format are checked only for
// Png and Jpeg outcomes.
struct Case {
    std::string label;
    std::string path;
    Outcome outcome;
    int bands = 0;                   // of the encoded image
    std::vector<double> colour = {}; // at its centre; lossy formats come within a few levels
    VipsBandFormat format = VIPS_FORMAT_UCHAR;
};

// Each row pairs a path with the outcome the image step must give. The 16-bit grey PNG is the only
// row kept at 16 bits and expects 90 x 256 = 23040. The path rows near the end expect the string
// to be used exactly as given: quotes, a leading blank, an empty string or an embedded NUL each
// make it unreadable.
std::vector<Case> cases() {
    const Fixtures& at = files();
    const std::vector<double> blue_half{30, 40, 210, 128};
    return {
        {"RGB JPEG", at / "rgb.jpg", Outcome::Jpeg, 3, fixtures::red},
        {"grey JPEG", at / "grey.jpg", Outcome::Jpeg, 1, {90}},
        {"CMYK JPEG stays CMYK", at / "cmyk.jpg", Outcome::Jpeg, 4, {10, 200, 30, 40}},
        {"RGB PNG", at / "rgb.png", Outcome::Png, 3, fixtures::green},
        {"RGBA PNG", at / "rgba.png", Outcome::Png, 4, blue_half},
        {"palette PNG", at / "palette.png", Outcome::Png, 3, fixtures::red},
        {"grey+alpha PNG", at / "grey_alpha.png", Outcome::Png, 2, {90, 128}},
        {"16-bit RGB PNG as 8-bit", at / "rgb16.png", Outcome::Png, 3, fixtures::green},
        {"16-bit grey PNG kept",
         at / "grey16.png",
         Outcome::Png,
         1,
         {90 * 256},
         VIPS_FORMAT_USHORT},
        {"GIF: frame 0, as PNG", at / "frames.gif", Outcome::Png, 3, fixtures::red},
        {"RGB WebP", at / "rgb.webp", Outcome::Jpeg, 3, fixtures::blue},
        {"RGBA WebP", at / "rgba.webp", Outcome::Png, 4, blue_half},
        {"TIFF: page 0", at / "pages.tif", Outcome::Jpeg, 3, fixtures::red},
        {"16-bit grey TIFF as 8-bit JPEG", at / "grey16.tif", Outcome::Jpeg, 1, {90}},
        {"grey+alpha TIFF as PNG", at / "grey_alpha.tif", Outcome::Png, 2, {90, 128}},
        {"AVIF (HEIF loader)", at / "rgb.avif", Outcome::Jpeg, 3, fixtures::green},
        {"PNG bytes named .jpg", at / "png_named.jpg", Outcome::Png, 3, fixtures::green},
        {"JPEG bytes named .png", at / "jpeg_named.png", Outcome::Jpeg, 3, fixtures::red},
        {"brackets in the name", at / "shot[0]", Outcome::Jpeg, 3, fixtures::red},
        {"truncated JPEG", at / "truncated.jpg", Outcome::Undecodable},
        {"truncated PNG", at / "truncated.png", Outcome::Undecodable},
        {"exactly 178,956,970 pixels", at / "at_limit.png", Outcome::Undecodable},
        {"one row more", at / "over_limit.png", Outcome::Bomb},
        {"text named .jpg", at / "text.jpg", Outcome::Unidentified},
        {"numbers a trusted text loader would read", at / "matrix.txt", Outcome::Unidentified},
        {"SVG (untrusted loader)", at / "drawing.svg", Outcome::Unidentified},
        {"missing file", at / "missing.jpg", Outcome::Unreadable},
        {"folder", at / "folder.png", Outcome::Unreadable},
        {"empty file", at / "empty.png", Outcome::Unidentified},
        {"FIFO without a writer", at / "fifo.png", Outcome::Unreadable},
        {"device", "/dev/zero", Outcome::Unreadable},
        {"path in double quotes", "\"" + at / "rgb.jpg" + "\"", Outcome::Unreadable},
        {"blank before the path", " " + at / "rgb.jpg", Outcome::Unreadable},
        {"empty line", "", Outcome::Unreadable},
        {"NUL byte in the path", at / "rgb.jpg" + std::string(1, '\0') + "x", Outcome::Unreadable},
        {"float RGB TIFF as 8-bit sRGB", at / "float_rgb.tif", Outcome::Jpeg, 3,
         fixtures::float_as_srgb},
        {"float RGB TIFF with alpha as PNG",
         at / "float_rgba.tif",
         Outcome::Png,
         4,
         {188, 89, 231, 128}},
        {"float grey TIFF as 8-bit grey", at / "float_grey.tif", Outcome::Jpeg, 1, {188}},
        {"32-bit integer samples refused", at / "uint32.tif", Outcome::Unsupported},
        {"BMP", at / "rgb.bmp", Outcome::Jpeg, 3, fixtures::red},
        {"BMP with alpha as PNG", at / "rgba.bmp", Outcome::Png, 4, blue_half},
        {"ICO stays out with ImageMagick's other formats", at / "rgb.ico", Outcome::Unidentified},
        {"a text that starts like a BMP", at / "bm_text.bmp", Outcome::Unidentified},
    };
}

TEST(Image, DecisionTable) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.label);
        // A FIFO or a device that was waited on would hang here: end the process instead.
        ::alarm(30);
        const Result result = open_and_encode(c.path);
        ::alarm(0);
        // An ASSERT ends the whole test at the first wrong outcome, so later rows go unchecked;
        // the library's message is printed to show why.
        ASSERT_STREQ(name_of(result.outcome), name_of(c.outcome)) << result.message;
        // Failure rows stop here; success rows decode the sent bytes and compare them with the
        // row.
        if (c.outcome != Outcome::Png && c.outcome != Outcome::Jpeg) continue;

        const VImage sent = decode(result.encoded);
        // The loader that reads the sent bytes back must match the outcome, so bytes labelled with
        // the wrong MIME type are caught.
        EXPECT_EQ(std::string(sent.get_string("vips-loader")),
                  c.outcome == Outcome::Png ? "pngload_buffer" : "jpegload_buffer");
        EXPECT_EQ(sent.width(), 64);
        EXPECT_EQ(sent.height(), 48);
        // The opened image keeps the fixture's 64x48; for GIF and TIFF that is one frame or page,
        // not the 144-row stack.
        EXPECT_EQ(result.image->width(), 64);
        EXPECT_EQ(result.image->height(), 48);
        EXPECT_EQ(sent.bands(), c.bands);
        EXPECT_EQ(sent.format(), c.format);
        const auto colour = centre_pixel(sent);
        ASSERT_EQ(colour.size(), c.colour.size());
        // Zero tolerance for 16-bit samples, which only lossless PNG keeps. Eight levels allow for
        // lossy JPEG and WebP and for float-to-8-bit rounding.
        const double tolerance = c.format == VIPS_FORMAT_USHORT ? 0 : 8;
        for (std::size_t i = 0; i < colour.size(); ++i) {
            EXPECT_NEAR(colour[i], c.colour[i], tolerance) << "band " << i;
        }
    }
}

TEST(Image, MessagesNameThePathWholeAndTheReason) {
    const Fixtures& at = files();
    struct MessageCase {
        std::string label;
        std::string path;
        std::string message;
    };
    // The NUL is added through an explicit length because a literal one would end the C string.
    const std::string nul_path = at / "rgb.jpg" + std::string(1, '\0') + "x";
    // The expected texts quote the path whole, show the NUL as a backslash followed by a zero, and
    // end with the reason.
    const MessageCase cases[] = {
        {"a NUL byte shows as \\0", nul_path,
         "imagem '" + at / "rgb.jpg" + "\\0x': nome com byte nulo: Invalid argument"},
        {"32-bit integer samples", at / "uint32.tif",
         "imagem '" + at / "uint32.tif" + "': amostras do tipo uint não podem ser enviadas"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(open_and_encode(c.path).message, c.message);
    }
}

TEST(Image, EncodingStopsOnceTheBytesWouldPassTheirLimit) {
    const PIL::Image image = PIL::Image::open(files() / "rgb.png");
    // The size without a limit becomes the limit: a limit equal to it must pass, one byte less
    // must throw, and the message must name the limit in bytes. This works only because each
    // encoding gives the same bytes.
    const std::size_t size = image.encode().data.size();
    EXPECT_EQ(image.encode(size).data.size(), size);
    try {
        image.encode(size - 1);
        FAIL() << "encoded past the limit";
    } catch (const PIL::EncodedTooLargeError& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(size - 1) + " bytes"),
                  std::string::npos)
            << e.what();
    }
}

TEST(Image, OpensAtTheLimitWithTheHeaderSize) {
    const auto image = PIL::Image::open(files() / "at_limit.png");
    // The size comes from the header although the pixel data is cut off: 12470 x 14351.
    EXPECT_EQ(static_cast<long>(image.width()) * image.height(), 178'956'970L);
}

// Segment markers of a JPEG up to the start of its scan, with their payloads.
std::vector<std::pair<unsigned char, std::string>> jpeg_segments(const std::string& jpeg) {
    std::vector<std::pair<unsigned char, std::string>> segments;
    std::size_t at = 2; // past SOI
    // Stops at a byte other than 0xFF, when fewer than four bytes remain for marker and length, or
    // at the start of scan.
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        // The big-endian length counts its own two bytes but not the marker. So the payload is
        // length - 2 bytes from at + 4, and the next marker is at at + 2 + length: FF E0 00 10
        // gives a 14-byte payload and a step of 18.
        const std::size_t length = static_cast<unsigned char>(jpeg[at + 2]) * 256u +
                                   static_cast<unsigned char>(jpeg[at + 3]);
        segments.emplace_back(marker, jpeg.substr(at + 4, length - 2));
        // Entropy-coded data follows the scan header without length fields, so walking further
        // would misread it.
        if (marker == 0xDA) break; // start of scan
        at += 2 + length;
    }
    return segments;
}

bool has_segment(const std::string& jpeg, unsigned char marker) {
    for (const auto& [m, payload] : jpeg_segments(jpeg)) {
        if (m == marker) return true;
    }
    return false;
}

TEST(Image, JpegIsQuality75WithoutMetadata) {
    std::ifstream in(files() / "rgb.jpg", std::ios::binary);
    const std::string source(std::istreambuf_iterator<char>(in), {});
    // APP1 (0xE1) carries EXIF or XMP. The source has to carry it, or finding none in the output
    // would prove nothing.
    ASSERT_TRUE(has_segment(source, 0xE1)) << "the source should carry EXIF for this test";

    const auto encoded = PIL::Image::open(files() / "rgb.jpg").encode();
    EXPECT_FALSE(has_segment(encoded.data, 0xE1)) << "EXIF or XMP left in";
    // APP2 (0xE2) carries ICC profiles.
    EXPECT_FALSE(has_segment(encoded.data, 0xE2)) << "ICC profile left in";
    // libjpeg's quality 75 scales the standard luminance table by 50 %: its first entry is 8.
    bool found = false;
    for (const auto& [marker, payload] : jpeg_segments(encoded.data)) {
        // Only DQT segments (0xDB) for table 0 count: the low nibble of the first payload byte is
        // the table number, and the next byte is read as its first entry.
        if (marker != 0xDB || payload.empty() || (payload[0] & 0x0F) != 0) continue;
        EXPECT_EQ(static_cast<unsigned char>(payload[1]), 8);
        found = true;
    }
    EXPECT_TRUE(found) << "no luminance quantisation table";
}

// The library's own words in a failure: its first message after "imagem '<path>': <what>: ".
std::string library_text(const std::string& message) {
    // Takes the text after the second ": " past the quoted path, up to "; " or the end. For
    // example, "imagem '/t/a.jpg': open: not a JPEG; more" gives "not a JPEG".
    const auto after_path = message.find("': ") + 3;
    const auto start = message.find(": ", after_path) + 2;
    return message.substr(start, message.find("; ", start) - start);
}

TEST(Image, OneFailureTextNeverReachesTheNext) {
    std::string previous;
    // text.jpg comes first and last so the same failure recurs after others. Each message must be
    // one line, its library text must differ from the one before, and it must not contain that
    // earlier text, which would mean an error was carried over from the previous file.
    for (const char* name :
         {"text.jpg", "truncated.jpg", "drawing.svg", "truncated.png", "text.jpg"}) {
        SCOPED_TRACE(name);
        const Result result = open_and_encode(files() / name);
        ASSERT_FALSE(result.message.empty());
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << "one line";
        const auto own = library_text(result.message);
        ASSERT_NE(own, previous);
        if (!previous.empty()) {
            EXPECT_EQ(result.message.find(previous), std::string::npos) << result.message;
        }
        previous = own;
    }
}

TEST(Image, EncodesTheSameBytesEachTime) {
    const auto image = PIL::Image::open(files() / "rgb.png");
    const auto first = image.encode();
    const auto second = image.encode();
    // The limit test depends on this: it compares one encoding's size against another encoding.
    EXPECT_EQ(first.data, second.data);
}

// Runs `work` in a child process and returns its exit status. Root reads any file, so a child
// of root becomes the unprivileged user "nobody" first (status 100 when it cannot).
int as_unprivileged_child(const std::function<int()>& work) {
    const pid_t pid = ::fork();
    // Returns -1 when fork fails, the same value as for a child that does not exit normally.
    if (pid < 0) return -1;
    // The child leaves through _exit, which skips static destructors and atexit handlers.
    // Otherwise the child would run the Fixtures destructor and delete the shared folder.
    if (pid == 0) {
        // Supplementary groups are dropped first, then the group, then the user, because once
        // setuid drops root the other two calls would be refused.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // The fixed IDs are used when no passwd entry named nobody exists.
            const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
            const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(100);
        }
        ::_exit(work());
    }
    int status = 0;
    // Retries the wait when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Image, FileWithoutReadRightIsRefused) {
    // A folder anyone may pass through, so that only the file's own rights stand in the way.
    const fs::path dir = files().dir() / "open_to_all";
    fs::create_directory(dir);
    // perms::all gives the folder 0777.
    fs::permissions(dir, fs::perms::all);
    const fs::path readable = dir / "readable.jpg";
    const fs::path locked = dir / "locked.jpg";
    fs::copy_file(files() / "rgb.jpg", readable, fs::copy_options::overwrite_existing);
    fs::copy_file(files() / "rgb.jpg", locked, fs::copy_options::overwrite_existing);
    fs::permissions(readable,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // No rights at all, so even the file's owner cannot read it.
    fs::permissions(locked, fs::perms::none);
    // The parents of the fixtures' folder must let the child through too.
    fs::permissions(files().dir(), fs::perms::others_exec, fs::perm_options::add);

    // These are the child's exit codes. ReadableUnreadable means the readable copy could not be
    // opened either, so the folders blocked the child rather than the file's own rights.
    enum : int { Refused = 0, Opened = 1, OtherError = 2, ReadableUnreadable = 3 };
    const int status = as_unprivileged_child([&] {
        // Opening the readable copy first proves the path can be reached.
        const int fd = ::open(readable.c_str(), O_RDONLY);
        if (fd < 0) return int{ReadableUnreadable};
        ::close(fd);
        try {
            PIL::Image::open(locked.string());
            return int{Opened};
        } catch (const PIL::FileOpenError& e) {
            // Counts as Refused only when the error code is EACCES; any other code or exception
            // counts as OtherError.
            return e.code().value() == EACCES ? int{Refused} : int{OtherError};
        } catch (...) {
            return int{OtherError};
        }
    });
    EXPECT_EQ(status, Refused) << "0 refused, 1 opened, 2 another error, 3 the folder is closed, "
                                  "100 no unprivileged user";
}

} // namespace
