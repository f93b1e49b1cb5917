// The module's entry point: the image work over libvips behind a table of plain functions,
// every C++ exception turned into a status and a message before it reaches the boundary.

#include "image/image_module.hpp"
#include "image/vips_image.hpp"

#include <memory>
#include <new>
#include <string_view>

// Wraps VipsImage so the C side only ever sees an opaque pointer. open_image allocates it and
// release_image deletes it.
struct LiratoImage {
    PIL::detail::VipsImage image;
};

namespace {

void put(LiratoImageSink sink, std::string_view bytes) {
    sink.write(sink.to, bytes.data(), bytes.size());
}

// Runs `work`, telling each kind of failure by its status; nothing is thrown past here.
template <typename Work> LiratoImageStatus guarded(LiratoImageSink error, Work&& work) noexcept {
    // The PIL kinds derive from std::runtime_error, so they must be caught before std::exception.
    // Otherwise they would all come back as LIRATO_IMAGE_FAILED. std::bad_alloc writes no message,
    // since building one could fail again.
    try {
        work();
        return LIRATO_IMAGE_OK;
    } catch (const PIL::UnidentifiedImageError& e) {
        put(error, e.what());
        return LIRATO_IMAGE_UNIDENTIFIED;
    } catch (const PIL::DecompressionBombError& e) {
        put(error, e.what());
        return LIRATO_IMAGE_BOMB;
    } catch (const PIL::EncodedTooLargeError& e) {
        put(error, e.what());
        return LIRATO_IMAGE_TOO_LARGE;
    } catch (const PIL::DamagedImageError& e) {
        put(error, e.what());
        return LIRATO_IMAGE_DAMAGED;
    } catch (const PIL::UnsupportedImageError& e) {
        put(error, e.what());
        return LIRATO_IMAGE_UNSUPPORTED;
    } catch (const std::bad_alloc&) {
        return LIRATO_IMAGE_NO_MEMORY;
    } catch (const std::exception& e) {
        put(error, e.what());
        return LIRATO_IMAGE_FAILED;
    } catch (...) {
        put(error, "imagem: falha desconhecida na biblioteca de imagens");
        return LIRATO_IMAGE_FAILED;
    }
}

LiratoImageStatus open_image(int fd, const char* path, std::size_t path_size, LiratoImage** image,
                             LiratoImageSink error) {
    return guarded(error, [&] {
        // The unique_ptr owns the new object until it is handed out, so `*image` is set only on
        // success and nothing leaks when open throws.
        auto opened = std::make_unique<LiratoImage>(
            LiratoImage{PIL::detail::VipsImage::open(fd, std::string(path, path_size))});
        *image = opened.release();
    });
}

int width_of(const LiratoImage* image) {
    return image->image.width();
}

int height_of(const LiratoImage* image) {
    return image->image.height();
}

LiratoImageStatus encode_image(const LiratoImage* image, std::uint64_t max_bytes,
                               LiratoImageSink mime_type, LiratoImageSink data,
                               LiratoImageSink error) {
    return guarded(error, [&] {
        // Data bytes reach the caller's sink while encoding runs. The MIME type is written only
        // after encode returns, so a failure leaves that sink empty.
        const std::string mime =
            image->image.encode(max_bytes, [data](const char* bytes, std::size_t size) {
                put(data, {bytes, size});
            });
        put(mime_type, mime);
    });
}

void release_image(LiratoImage* image) {
    // Deletes on scope exit. A null pointer is accepted and does nothing.
    const std::unique_ptr<LiratoImage> owned(image);
}

// A constant table with static storage, so the pointer the entry point returns stays valid while
// the module is loaded.
constexpr LiratoImageApi api{
    .version = lirato_image_api_version,
    .open = open_image,
    .width = width_of,
    .height = height_of,
    .encode = encode_image,
    .release = release_image,
};

} // namespace

// Unmangled and exported, so the loader's dlsym finds it under lirato_image_entry_point.
extern "C" __attribute__((visibility("default"))) const LiratoImageApi* lirato_image_vips_api() {
    return &api;
}
