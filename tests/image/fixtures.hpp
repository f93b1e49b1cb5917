#pragma once
// Small image files made at test time through libvips, one per layout the image step meets.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

// Colours of the three frames of "frames.gif" and the three pages of "pages.tif".
inline const std::vector<double> red{220, 20, 30};
inline const std::vector<double> green{20, 200, 40};
inline const std::vector<double> blue{30, 40, 210};

// The linear light (0 to 1) of the float fixtures' three bands; the grey one holds the first.
inline const std::vector<double> float_linear{0.5, 0.1, 0.8};
// The same in 8-bit sRGB, as the request must carry it.
inline const std::vector<double> float_as_srgb{188, 89, 231};

// Writes every image fixture into `dir` (which must exist). Names and what they hold:
//   rgb.jpg grey.jpg cmyk.jpg rgb.png rgba.png palette.png grey_alpha.png rgb16.png grey16.png
//   frames.gif (3 frames: red, green, blue) rgb.webp rgba.webp pages.tif (3 pages, same colours)
//   grey16.tif grey_alpha.tif rgb.avif png_named.jpg jpeg_named.png "shot[0]" (a JPEG)
//   truncated.jpg truncated.png at_limit.png over_limit.png text.jpg matrix.txt drawing.svg
//   float_rgb.tif float_rgba.tif (alpha 0.5) float_grey.tif uint32.tif rgb.bmp (red)
//   rgba.bmp (blue, alpha 128) rgb.ico bm_text.bmp (a text that starts with "BM")
// Every image is 64x48 (a frame or a page of it) with a flat colour, except the truncated ones
// (noise, so that cutting them loses pixel data) and the two header-only PNGs.
void write_all(const std::filesystem::path& dir);

// A grey PNG whose header says width x height, followed by the start of its pixel data and
// nothing more: the header reads, the pixels do not.
std::string header_only_png(std::uint32_t width, std::uint32_t height);

// An RGB PNG of noise, which barely compresses: about 3 bytes a pixel once encoded.
void write_noise_png(const std::filesystem::path& path, int width, int height);

// Writes bytes to a file, replacing it.
void write_file(const std::filesystem::path& path, const std::string& bytes);

} // namespace fixtures
