#pragma once
// An image file opened over libvips: the header read at once, the pixels decoded only when
// encoded for the request. Lives in the module the face loads on the first open.

#include "image/image.hpp"

#include <vips/vips8>

namespace PIL::detail {

class VipsImage {
public:
    // Reads the header of the file behind `fd` (already checked to be a regular, non-empty
    // file); the library keeps a descriptor of its own, so `fd` may be closed afterwards. The
    // format comes from the content. `path` names the file in messages. Throws
    // UnidentifiedImageError, DecompressionBombError (before any decoding) or std::runtime_error
    // (libvips cannot start or cannot read the descriptor).
    static VipsImage open(int fd, const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }

    // Decodes the first frame or page, full size, and encodes it as Image::encode describes.
    // Throws std::runtime_error when the pixels cannot be decoded, or the kinds of `open` when
    // the file changed since.
    Encoded encode() const;

private:
    VipsImage(std::string path, vips::VSource source, int width, int height)
        : path_(std::move(path)), source_(std::move(source)), width_(width), height_(height) {}

    std::string path_;
    // A sequential image streams its pixels once, so each encoding loads anew from the source,
    // which keeps the file open for the life of the image.
    vips::VSource source_;
    int width_;
    int height_;
};

} // namespace PIL::detail
