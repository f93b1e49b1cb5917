#pragma once
// The image step over libvips: open a file named by the user, decode it only when it is
// encoded for the request.

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace PIL {

// The path could not be opened for reading (missing, no read right, a name the file system
// refuses); code() holds the system's reason.
struct FileOpenError : std::system_error {
    using std::system_error::system_error;
};
// The path names a folder, a FIFO or a device, not a file.
struct NotAFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The content is no image that a trusted loader recognises (an empty file among them).
struct UnidentifiedImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// More than 178,956,970 pixels.
struct DecompressionBombError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The header was read but the pixels cannot be decoded (a damaged or cut-off file).
struct DamagedImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The pixels hold samples no request can carry (32-bit integers, signed or complex samples).
struct UnsupportedImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The encoded image would pass the size it was allowed.
struct EncodedTooLargeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The image as the request carries it.
struct Encoded {
    std::string mime_type; // "image/png" or "image/jpeg"
    std::string data;      // the encoded bytes (not base64)
};

class Image {
public:
    // Opens the path exactly as given (no trimming, quotes kept). Reads the header only; the
    // format comes from the content, never the name. Throws at once FileOpenError or
    // NotAFileError for anything but a readable, regular file (never waits on a FIFO or a
    // device), UnidentifiedImageError (an empty file too), or DecompressionBombError (before any
    // decoding).
    static Image open(const std::string& path);

    int width() const;
    int height() const;

    // Decodes the first frame or page, full size, and encodes it for the request: PNG when read
    // from a PNG file, with an alpha channel or from a palette format (GIF); otherwise JPEG,
    // quality 75, 8-bit. Floating-point samples (linear light, 0 to 1) become 8-bit sRGB or
    // grey. Metadata is stripped. Throws EncodedTooLargeError as soon as the encoded bytes would
    // pass `max_bytes` (the encoder stops there), DamagedImageError when the pixels cannot be
    // decoded (a damaged or cut-off file), or UnsupportedImageError when they have samples no
    // request can carry (32-bit integers, signed or complex samples).
    Encoded encode(std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max()) const;

private:
    struct Impl;
    explicit Image(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    std::shared_ptr<const Impl> impl_;
};

inline Image open(const std::string& path) {
    return Image::open(path);
}

} // namespace PIL
