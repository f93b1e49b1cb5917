// image_bench_encode PATH
// What the image description does with a file before the request goes out: open it, encode it
// for the request (stopping where it could no longer fit one) and build the JSON body with the
// image's base64 in it. Prints the sizes, or that the image was refused as too large.

#include "genai/errors.hpp"
#include "genai/request.hpp"
#include "image/image.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    try {
        PIL::Encoded encoded = PIL::Image::open(argv[1]).encode(genai::max_inline_bytes);
        const std::string mime_type = encoded.mime_type;
        const std::size_t size = encoded.data.size();
        const std::string body = genai::request_body(
            {genai::InlineData{std::move(encoded.mime_type), std::move(encoded.data)},
             std::string("Descreva a imagem em: pt-br")});
        std::printf("%s %zu bytes, request body %zu\n", mime_type.c_str(), size, body.size());
    } catch (const PIL::EncodedTooLargeError&) {
        std::printf("refused: too large for a request\n");
    } catch (const genai::RequestTooLargeError&) {
        std::printf("refused: too large for a request\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
