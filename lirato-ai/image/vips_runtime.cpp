#include "image/vips_runtime.hpp"

#include <mutex>
#include <stdexcept>
#include <string>
#include <vips/vips.h>

namespace PIL::detail {
namespace {

// The loader families a typed path may reach. Every other loader stays blocked, the trusted
// ones that read text (matrixload takes any file of numbers) among them. ImageMagick's buffer
// loader reads BMP; it is only ever called on a file that starts as a BMP does, and no source
// loader of ImageMagick's is let in, so no other format reaches it.
constexpr const char* allowed_loaders[] = {
    "VipsForeignLoadJpeg",         "VipsForeignLoadPng",  "VipsForeignLoadNsgif",
    "VipsForeignLoadWebp",         "VipsForeignLoadTiff", "VipsForeignLoadHeif",
    "VipsForeignLoadMagickBuffer",
};

void drop_log_message(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

void start_vips() {
    if (VIPS_INIT("lirato-ai") != 0) {
        throw std::runtime_error(std::string("libvips não iniciou: ") + vips_error_buffer());
    }
    // libjpeg's and libpng's complaints about a damaged file would otherwise land on the
    // console the user is listening to; the failure itself still comes back as an error.
    g_log_set_handler("VIPS",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                      drop_log_message, nullptr);
    vips_block_untrusted_set(TRUE);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* family : allowed_loaders)
        vips_operation_block_set(family, FALSE);
    // Each image is read once: a cache would only hold memory. One thread streams a JPEG as
    // fast as eight here, with less memory.
    vips_cache_set_max(0);
    vips_concurrency_set(1);
}

} // namespace

void ensure_vips_ready() {
    static std::once_flag once;
    std::call_once(once, start_vips);
}

} // namespace PIL::detail
