#include "genai/base64.hpp"

#include <glib.h>
#include <memory>

namespace genai {

std::string base64(std::string_view bytes) {
    // GLib comes with libvips, which the program links already: no base64 of our own.
    const std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return encoded ? std::string(encoded.get()) : std::string();
}

} // namespace genai
