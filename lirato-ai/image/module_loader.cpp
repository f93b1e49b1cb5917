/*
 * Finds the image module beside the running program, loads it with dlopen, and checks its entry
 * point and build version before handing out its function table. image_module keeps the loaded
 * module in a function-local static. If that initialisation throws, the static stays unset and the
 * next call searches and loads again. SharedObject owns the dlopen handle, and ImageModule pairs
 * it with the table that is only valid while the handle is open.
 */
#include "image/module_loader.hpp"

#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <utility>

namespace PIL::detail {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

[[noreturn]] void refuse(const fs::path& path, const std::string& why) {
    throw std::runtime_error("módulo de imagem " + quoted(path) + ": " + why);
}

// The returned reference points into `candidates`, so the vector must outlive its use. An error
// while probing a path counts as "absent". For a program in /opt/x/bin, the message lists
// '/opt/x/bin/F', '/opt/x/bin/../lib/F'.
const fs::path& first_existing(const std::vector<fs::path>& candidates) {
    for (const fs::path& path : candidates) {
        std::error_code ignored;
        if (fs::exists(path, ignored)) return path;
    }
    std::string tried;
    for (const fs::path& path : candidates)
        tried += (tried.empty() ? "" : ", ") + quoted(path);
    throw std::runtime_error("módulo de imagem não encontrado; procurado em " + tried);
}

// The overload without an error_code throws std::filesystem_error when the link cannot be read.
fs::path program_dir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

} // namespace

SharedObject SharedObject::open(const fs::path& path) {
    // RTLD_NODELETE: libvips keeps threads and types registered with GLib, which must not point
    // into unmapped code when the handle is closed at exit.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        refuse(path, why != nullptr ? why : "não carregou");
    }
    return SharedObject(handle);
}

// A moved-from object holds null, so only the last owner closes the handle.
SharedObject::~SharedObject() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

SharedObject::SharedObject(SharedObject&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

void* SharedObject::symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

std::vector<fs::path> module_candidates(const fs::path& dir) {
    return {dir / LIRATO_IMAGE_MODULE_FILE, dir / ".." / "lib" / LIRATO_IMAGE_MODULE_FILE};
}

ImageModule load_image_module(const std::vector<fs::path>& candidates) {
    const fs::path& path = first_existing(candidates);
    SharedObject library = SharedObject::open(path);
    using Entry = const LiratoImageApi* (*)();
    // Looks the symbol up only after RTLD_NOW has bound everything, so a module with unresolved
    // dependencies already failed in open.
    const auto entry = reinterpret_cast<Entry>(library.symbol(lirato_image_entry_point));
    if (entry == nullptr)
        refuse(path, std::string("sem o ponto de entrada ") + lirato_image_entry_point);
    const LiratoImageApi* api = entry();
    // A null table is refused like a version mismatch, so the table is never called.
    if (api == nullptr || api->version != lirato_image_api_version) {
        refuse(path, "feito por outra versão do programa");
    }
    return ImageModule{std::move(library), api};
}

const LiratoImageApi& image_module() {
    // Runs once. A function-local static's initialisation is thread-safe.
    static const ImageModule module = load_image_module(module_candidates(program_dir()));
    return *module.api;
}

} // namespace PIL::detail
