#pragma once
// Finds and loads the libvips module on the first image, so that the program starts without it.

#include "image/image_module.hpp"

#include <filesystem>
#include <vector>

namespace PIL::detail {

// A shared object opened with dlopen, closed with the object. Move-only.
class SharedObject {
public:
    // Opens `path` with every symbol bound at once. Throws std::runtime_error naming the path.
    static SharedObject open(const std::filesystem::path& path);

    ~SharedObject();
    SharedObject(SharedObject&& other) noexcept;
    SharedObject& operator=(SharedObject&&) = delete;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    // The address of `name`, or null when the object has no such symbol.
    void* symbol(const char* name) const;

private:
    explicit SharedObject(void* handle) : handle_(handle) {}
    void* handle_;
};

// The module as loaded: its table, valid while `library` stays open.
struct ImageModule {
    SharedObject library;
    const LiratoImageApi* api;
};

// Where the module is looked for, in order: in the program's folder, then in ../lib/ from it.
std::vector<std::filesystem::path> module_candidates(const std::filesystem::path& program_dir);

// Loads the module from the first of `candidates` that exists. Throws std::runtime_error naming
// every path tried when none exists, or naming the path when the file cannot be loaded, lacks the
// entry point or comes from another build.
ImageModule load_image_module(const std::vector<std::filesystem::path>& candidates);

// The module beside this program (/proc/self/exe), loaded on the first call and kept for the
// life of the process; safe from any thread. Throws as load_image_module, and a later call tries
// again.
const LiratoImageApi& image_module();

} // namespace PIL::detail
