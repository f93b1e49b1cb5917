// The face loads libvips only with the first image it opens, from a module it finds on disk.

#include "image/image.hpp"
#include "image/module_loader.hpp"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <link.h>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path module_path = LIRATO_IMAGE_MODULE_PATH;

// Whether a library whose name holds `part` is mapped in this process.
bool loaded(const std::string& part) {
    bool found = false;
    auto look = [](dl_phdr_info* info, std::size_t, void* data) {
        auto& [wanted, seen] = *static_cast<std::pair<const std::string*, bool*>*>(data);
        if (std::string(info->dlpi_name).find(*wanted) != std::string::npos) *seen = true;
        return 0;
    };
    std::pair<const std::string*, bool*> data{&part, &found};
    ::dl_iterate_phdr(look, &data);
    return found;
}

// A temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "module_test.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
    }
    ~TempDir() { fs::remove_all(dir_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path operator/(const std::string& name) const { return dir_ / name; }

private:
    fs::path dir_;
};

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The path of the C library itself: a real shared object without the module's entry point.
fs::path libc_path() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&std::abort), &info) == 0) return {};
    return info.dli_fname;
}

// One process, in order: this test program does not link libvips, so whether it is mapped tells
// whether the face loaded the module.
TEST(ImageModule, LibvipsLoadsWithTheFirstFileThatReachesIt) {
    const TempDir dir;
    write_text(dir / "notes.jpg", "not an image\n");
    ASSERT_FALSE(loaded("libvips")) << "libvips mapped before any image";

    EXPECT_THROW(PIL::Image::open((dir / "missing.jpg").string()), std::system_error);
    EXPECT_FALSE(loaded("libvips")) << "a path refused before decoding loaded libvips";

    EXPECT_THROW(PIL::Image::open((dir / "notes.jpg").string()), PIL::UnidentifiedImageError);
    EXPECT_TRUE(loaded("libvips"));
}

TEST(ImageModule, CandidatesAreTheProgramFolderThenLibBesideIt) {
    const auto candidates = PIL::detail::module_candidates("/opt/lirato/bin");
    const auto name = module_path.filename();
    EXPECT_EQ(candidates,
              (std::vector<fs::path>{"/opt/lirato/bin" / name, "/opt/lirato/bin/../lib" / name}));
}

TEST(ImageModule, LoadsTheFirstThatExistsOrSaysWhatFailed) {
    const TempDir dir;
    const fs::path missing = dir / "missing.so";
    const fs::path other_missing = dir / "lib" / "missing.so";
    const fs::path text = dir / "text.so";
    write_text(text, "not a shared object\n");
    struct Case {
        std::string label;
        std::vector<fs::path> candidates;
        std::optional<std::vector<std::string>> error_names; // none: it loads
    };
    const std::vector<Case> cases{
        {"the first", {module_path, missing}, std::nullopt},
        {"the second when the first is missing", {missing, module_path}, std::nullopt},
        {"none exists", {missing, other_missing}, {{missing.string(), other_missing.string()}}},
        {"the first that exists is no shared object", {text, module_path}, {{text.string()}}},
        {"a shared object without the entry point",
         {libc_path()},
         {{libc_path().string(), lirato_image_entry_point}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.error_names) {
            const auto module = PIL::detail::load_image_module(c.candidates);
            ASSERT_NE(module.api, nullptr);
            EXPECT_EQ(module.api->version, lirato_image_api_version);
            continue;
        }
        try {
            PIL::detail::load_image_module(c.candidates);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            for (const auto& name : *c.error_names)
                EXPECT_NE(message.find(name), std::string::npos) << message;
        }
    }
}

} // namespace
