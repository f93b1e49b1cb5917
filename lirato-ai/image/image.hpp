#pragma once
// The image step over libvips: open a file named by the user, decode it only when it is
// encoded for the request.

#include <memory>
#include <stdexcept>
#include <string>

namespace PIL {

// The content is no image that a trusted loader recognises.
struct UnidentifiedImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// More than 178,956,970 pixels.
struct DecompressionBombError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The image as the request carries it.
struct Encoded {
    std::string mime_type; // "image/png" or "image/jpeg"
    std::string data;      // the encoded bytes (not base64)
};

class Image {
public:
    // Opens the path exactly as given (no trimming). Reads the header only.
    // Throws std::runtime_error (not a readable regular non-empty file),
    // UnidentifiedImageError or DecompressionBombError.
    static Image open(const std::string& path);

    int width() const;
    int height() const;

    // Decodes the first frame or page and encodes it by the request's rule; throws
    // std::runtime_error when the pixels cannot be decoded.
    Encoded encode() const;

private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

inline Image open(const std::string& path) { return Image::open(path); }

} // namespace PIL
