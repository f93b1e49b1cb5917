#pragma once
// The image as the request carries it: re-encoded as PNG or JPEG, never the file's own bytes.

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vips/vips8>

namespace PIL::detail {

// Takes the encoded bytes piece by piece as the encoder makes them; false stops the encoder.
using ByteSink = std::function<bool(const char* bytes, std::size_t size)>;

// The image's samples are of a kind no request can carry faithfully.
struct SampleFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Decodes `image` (as loaded by Image::open) and encodes it into `out`, returning the MIME
// type: PNG when it was read from a PNG file, has an alpha channel or came from a palette format
// (GIF); otherwise JPEG, quality 75, in 8-bit samples. Floating-point samples are taken as
// linear light from 0 to 1 (as libvips reads a float TIFF) and become 8-bit sRGB or grey.
// Metadata is stripped from both. Throws SampleFormatError for 32-bit integer, signed or
// complex samples, and vips::VError when the pixels cannot be decoded or encoded or `out`
// stopped the encoder.
std::string encode_for_request(const vips::VImage& image, const ByteSink& out);

} // namespace PIL::detail
