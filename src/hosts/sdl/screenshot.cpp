// The screenshots' names, each file made through the output files' own checks.
#include "hosts/sdl/screenshot.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "files/output_file.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

constexpr int kMostScreenshots = 10'000;

// A name is taken by any entry, a link to nothing as much as a file: it is another's.
bool NameTaken(const fs::path& path) {
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(path, ec).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;  // none: unknown
}

}  // namespace

fs::path SaveNewScreenshot(const fs::path& directory, std::span<const std::uint8_t> png) {
    for (int n = 1; n <= kMostScreenshots; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tovel-%04d.png", n);
        const fs::path path = directory / name;
        if (NameTaken(path)) continue;
        std::string error;
        auto file = files::OutputFile::Create(path, error, files::Existing::kKeep);
        if (!file) return {};
        if (file->Write(png) && file->Commit()) return path;
        if (!NameTaken(path)) return {};  // it failed, and not for a file that took the name
    }
    return {};
}

}  // namespace hosts
