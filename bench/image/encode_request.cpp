// image_bench_encode PATH
// What the image description does with a file before the request goes out: open it, encode it
// for the request, and turn the bytes into the base64 of the JSON body. Prints the sizes.

#include "genai/base64.hpp"
#include "image/image.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    try {
        const PIL::Encoded encoded = PIL::Image::open(argv[1]).encode();
        const std::string body = genai::base64(encoded.data);
        std::printf("%s %zu bytes, base64 %zu\n", encoded.mime_type.c_str(), encoded.data.size(),
                    body.size());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
