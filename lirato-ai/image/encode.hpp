#pragma once
// The image as the request carries it: re-encoded as PNG or JPEG, never the file's own bytes.

#include "image/image.hpp"

#include <vips/vips8>

namespace PIL::detail {

// Decodes `image` (as loaded by Image::open) and encodes it: PNG when it was read from a PNG
// file, has an alpha channel or came from a palette format (GIF); otherwise JPEG, quality 75, in
// 8-bit samples. Metadata is stripped from both. Throws vips::VError when the pixels cannot be
// decoded or encoded.
Encoded encode_for_request(const vips::VImage& image);

} // namespace PIL::detail
