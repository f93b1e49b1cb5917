#include "genai/base64.hpp"

#include <glib.h>

namespace genai {

std::string base64(std::string_view bytes) {
    std::string out;
    append_base64(bytes, out);
    return out;
}

void append_base64(std::string_view bytes, std::string& out) {
    // GLib comes with libvips, which the program links already: no base64 of our own. Its
    // stepwise encoder writes into a buffer we give it, so the text lands in `out` directly.
    const std::size_t start = out.size();
    // The step and the close may each hold back up to a group, hence the margin.
    out.resize(start + base64_size(bytes.size()) + 4);
    gint state = 0;
    gint save = 0;
    gsize written = g_base64_encode_step(reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size(), FALSE, out.data() + start, &state, &save);
    written += g_base64_encode_close(FALSE, out.data() + start + written, &state, &save);
    out.resize(start + written);
}

} // namespace genai
