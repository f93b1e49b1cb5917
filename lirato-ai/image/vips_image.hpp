#pragma once
// An image file opened over libvips: the header read at once, the pixels decoded only when
// encoded for the request. Lives in the module the face loads on the first open.

#include "image/encode.hpp"
#include "image/image.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vips/vips8>

namespace PIL::detail {

class VipsImage {
public:
    // Reads the header of the file behind `fd` (already checked to be a regular, non-empty
    // file); the library keeps a descriptor of its own, so `fd` may be closed afterwards. The
    // format comes from the content; a file that starts with "BM" is read whole and given to
    // the BMP reader alone. `path` names the file in messages. Throws UnidentifiedImageError,
    // DecompressionBombError (before any decoding) or std::runtime_error (libvips cannot start
    // or cannot read the descriptor).
    static VipsImage open(int fd, const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }

    // Decodes the first frame or page, full size, encodes it as Image::encode describes and
    // hands the bytes to `write` as they come; returns the MIME type. Throws
    // EncodedTooLargeError as soon as the bytes would pass `max_bytes`, DamagedImageError when
    // the pixels cannot be decoded, UnsupportedImageError when their samples cannot be sent, or
    // the kinds of `open` when the file changed since.
    std::string encode(std::uint64_t max_bytes,
                       const std::function<void(const char*, std::size_t)>& write) const;

private:
    // Where the image loads from, anew for each encoding: a sequential image streams its
    // pixels once. The source keeps the file open for the life of the image.
    struct Origin {
        std::optional<vips::VSource> source;    // every format but BMP
        std::shared_ptr<const std::string> bmp; // a BMP file's bytes, for the buffer loader
    };

    VipsImage(std::string path, Origin origin, int width, int height)
        : path_(std::move(path)), origin_(std::move(origin)), width_(width), height_(height) {}

    std::string path_;
    Origin origin_;
    int width_;
    int height_;

    static vips::VImage load_header(const Origin& origin, const std::string& path);
};

} // namespace PIL::detail
