#include "image/image.hpp"

#include "image/image_module.hpp"
#include "image/module_loader.hpp"
#include "image/regular_file.hpp"

#include <new>

namespace PIL {
namespace {

// What the module writes into one sink.
struct Collected {
    std::string bytes;
    bool lost = false; // a write ran out of memory
};

// Never throws back into the module's frames: a failed append is remembered instead.
void collect(void* to, const char* bytes, std::size_t size) noexcept {
    auto& into = *static_cast<Collected*>(to);
    try {
        into.bytes.append(bytes, size);
    } catch (...) {
        into.lost = true;
    }
}

LiratoImageSink sink_into(Collected& collected) {
    return LiratoImageSink{&collected, collect};
}

// The module's failure raised again as the kind it was, with its message.
void raise_if_failed(LiratoImageStatus status, const Collected& message) {
    switch (status) {
    case LIRATO_IMAGE_OK:
        return;
    case LIRATO_IMAGE_UNIDENTIFIED:
        throw UnidentifiedImageError(message.bytes);
    case LIRATO_IMAGE_BOMB:
        throw DecompressionBombError(message.bytes);
    case LIRATO_IMAGE_NO_MEMORY:
        throw std::bad_alloc();
    case LIRATO_IMAGE_TOO_LARGE:
        throw EncodedTooLargeError(message.bytes);
    case LIRATO_IMAGE_DAMAGED:
        throw DamagedImageError(message.bytes);
    case LIRATO_IMAGE_UNSUPPORTED:
        throw UnsupportedImageError(message.bytes);
    case LIRATO_IMAGE_FAILED:
        break;
    }
    throw std::runtime_error(message.bytes);
}

} // namespace

// The module's image, given back to it with the last copy of the face.
struct Image::Impl {
    explicit Impl(const LiratoImageApi& module) : api(module) {}
    ~Impl() {
        if (handle != nullptr) api.release(handle);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    const LiratoImageApi& api;
    LiratoImage* handle = nullptr;
};

Image Image::open(const std::string& path) {
    // Checked here, before libvips is loaded: a mistyped path costs no library, and the file's
    // own errors keep their kind (FileOpenError).
    const detail::RegularFile file = detail::RegularFile::open(path);
    auto impl = std::make_shared<Impl>(detail::image_module());
    Collected error;
    raise_if_failed(
        impl->api.open(file.fd(), path.data(), path.size(), &impl->handle, sink_into(error)),
        error);
    return Image(std::move(impl));
}

int Image::width() const {
    return impl_->api.width(impl_->handle);
}
int Image::height() const {
    return impl_->api.height(impl_->handle);
}

Encoded Image::encode(std::uint64_t max_bytes) const {
    Collected mime_type;
    // The encoder writes here as it goes: the bytes are copied once, from the encoder's buffer
    // into the string the request is built from.
    Collected data;
    Collected error;
    raise_if_failed(impl_->api.encode(impl_->handle, max_bytes, sink_into(mime_type),
                                      sink_into(data), sink_into(error)),
                    error);
    if (mime_type.lost || data.lost) throw std::bad_alloc();
    return Encoded{std::move(mime_type.bytes), std::move(data.bytes)};
}

} // namespace PIL
