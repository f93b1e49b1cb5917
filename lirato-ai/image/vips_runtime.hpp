#pragma once
// libvips, set up once per process for untrusted files typed by the user.

namespace PIL::detail {

// Starts libvips on the first call (later calls return at once): only the JPEG, PNG, GIF, WebP,
// TIFF and HEIF loaders and ImageMagick's buffer loader (for BMP) may run, no operation cache, one
// worker thread, and the library's warnings kept off standard error. Throws std::runtime_error when
// libvips cannot start.
void ensure_vips_ready();

} // namespace PIL::detail
