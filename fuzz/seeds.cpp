// Writes the starting corpus of the image target: the small images the image tests make.

#include "fixtures.hpp"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    fixtures::write_all(argv[1]);
    return 0;
}
