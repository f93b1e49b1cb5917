#pragma once
// The boundary between the image face (PIL::Image) and the module that does the work over
// libvips. The face loads the module on the first open, so the program starts without libvips
// and the fifty-odd libraries it brings. Only plain C types cross: no exception and no C++
// object. A failure comes back as a status and a message, and the face raises it again as the
// exception of that kind.

#include <cstddef>
#include <cstdint>

extern "C" {

// Where the module writes text or bytes: `write` appends `size` bytes to `to`. It never throws;
// it may be called several times for one result.
struct LiratoImageSink {
    void* to;
    void (*write)(void* to, const char* bytes, std::size_t size);
};

// What a call gave. On anything but LIRATO_IMAGE_OK the message went to the error sink.
enum LiratoImageStatus : int {
    LIRATO_IMAGE_OK = 0,
    LIRATO_IMAGE_FAILED = 1,       // std::runtime_error
    LIRATO_IMAGE_UNIDENTIFIED = 2, // PIL::UnidentifiedImageError
    LIRATO_IMAGE_BOMB = 3,         // PIL::DecompressionBombError
    LIRATO_IMAGE_NO_MEMORY = 4,    // std::bad_alloc (no message)
    LIRATO_IMAGE_TOO_LARGE = 5,    // PIL::EncodedTooLargeError
    LIRATO_IMAGE_DAMAGED = 6,      // PIL::DamagedImageError
    LIRATO_IMAGE_UNSUPPORTED = 7,  // PIL::UnsupportedImageError
};

// An open image, owned by the module until given back to `release`.
struct LiratoImage;

struct LiratoImageApi {
    // lirato_image_api_version of the build that made the module.
    std::uint32_t version;
    // Reads the header of the file behind `fd`, which must be a regular, non-empty file; the
    // module keeps a descriptor of its own, so the caller may close `fd` afterwards. `path`
    // (`path_size` bytes) names the file in messages. On success sets `*image`.
    LiratoImageStatus (*open)(int fd, const char* path, std::size_t path_size, LiratoImage** image,
                              LiratoImageSink error);
    int (*width)(const LiratoImage* image);
    int (*height)(const LiratoImage* image);
    // Decodes and encodes the image for the request: the encoded bytes to `data` as the encoder
    // makes them, then, on success, the MIME type to `mime_type`. Stops with
    // LIRATO_IMAGE_TOO_LARGE as soon as the bytes would pass `max_bytes`; on any failure, what
    // `data` was given is no image.
    LiratoImageStatus (*encode)(const LiratoImage* image, std::uint64_t max_bytes,
                                LiratoImageSink mime_type, LiratoImageSink data,
                                LiratoImageSink error);
    // Frees an image that `open` gave; never fails.
    void (*release)(LiratoImage* image);
};

// The module's one exported symbol (named by lirato_image_entry_point): its table, which lives as
// long as the module stays loaded.
const LiratoImageApi* lirato_image_vips_api(void);
}

// Raised whenever the table or the meaning of a call changes, so that a module left over from
// another build is refused rather than called.
inline constexpr std::uint32_t lirato_image_api_version = 3;
inline constexpr const char* lirato_image_entry_point = "lirato_image_vips_api";
