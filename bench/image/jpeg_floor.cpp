// image_bench_floor PATH
// The floor for JPEG: plain libjpeg-turbo, decoding and re-encoding one row at a time into
// memory with the library's defaults at quality 75, then base64. No sniffing, no checks.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <jpeglib.h>
#include <vector>

namespace {

// Reading the header and starting decompression in the constructor fills output_width,
// output_height and output_components before the Encoder copies them; with the standard error
// manager a fatal libjpeg error exits the process instead of throwing.
struct Decoder {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    explicit Decoder(FILE* file) {
        info.err = jpeg_std_error(&error);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
    }
    ~Decoder() { jpeg_destroy_decompress(&info); }
};

// Takes the decoder's output geometry and colour space, so each decoded row can be written
// unchanged; jpeg_set_defaults must follow in_color_space because it reads it.
struct Encoder {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    unsigned char* out = nullptr;
    unsigned long size = 0;
    explicit Encoder(const jpeg_decompress_struct& from) {
        info.err = jpeg_std_error(&error);
        jpeg_create_compress(&info);
        // libjpeg allocates the memory buffer and sets out and size when compression finishes; the
        // destructor frees it with free().
        jpeg_mem_dest(&info, &out, &size);
        info.image_width = from.output_width;
        info.image_height = from.output_height;
        info.input_components = from.output_components;
        info.in_color_space = from.out_color_space;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 75, TRUE);
        jpeg_start_compress(&info, TRUE);
    }
    ~Encoder() {
        jpeg_destroy_compress(&info);
        std::free(out);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr) return 1;
    {
        Decoder decoder(file);
        Encoder encoder(decoder.info);
        // One row holds width × components samples, e.g. 6000 × 3 = 18,000 for an RGB photo.
        std::vector<JSAMPLE> row(static_cast<std::size_t>(decoder.info.output_width) *
                                 static_cast<std::size_t>(decoder.info.output_components));
        JSAMPROW rows[] = {row.data()};
        while (decoder.info.output_scanline < decoder.info.output_height) {
            jpeg_read_scanlines(&decoder.info, rows, 1);
            jpeg_write_scanlines(&encoder.info, rows, 1);
        }
        // encoder.size is final only after jpeg_finish_compress, so base64 encoding must come
        // after it.
        jpeg_finish_decompress(&decoder.info);
        jpeg_finish_compress(&encoder.info);
        gchar* body = g_base64_encode(encoder.out, encoder.size);
        // Base64 gives 4 characters for every 3 bytes, rounded up.
        std::printf("image/jpeg %lu bytes, base64 %zu\n", encoder.size, std::strlen(body));
        g_free(body);
    }
    std::fclose(file);
    return 0;
}
