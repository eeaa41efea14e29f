// The data-folder search: --data, the current directory, beside the program, the installed data.
#include "app/data_directory.h"

#include <array>
#include <system_error>

#ifndef TOVEL_INSTALLED_DATA_DIR
#define TOVEL_INSTALLED_DATA_DIR "/usr/local/share/tovel"
#endif

namespace app {
namespace {

// A folder with a stray file of the six is not the data folder.
bool HoldsData(const std::filesystem::path& dir, std::span<const char* const> files) {
    for (const char* file : files) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dir / file, ec)) return false;
    }
    return true;
}

}  // namespace

DataPlaces ProgramDataPlaces(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) self = std::filesystem::absolute(argv0, ec);
    return {".", self.parent_path(), TOVEL_INSTALLED_DATA_DIR};
}

std::filesystem::path FindDataDirectory(const std::optional<std::string>& given,
                                        const DataPlaces& places,
                                        std::span<const char* const> files) {
    if (given) return *given;
    const std::array<std::filesystem::path, 4> candidates = {
        places.current, places.executable / "data", places.executable / ".." / "share" / "tovel",
        places.installed};
    for (const auto& dir : candidates)
        if (HoldsData(dir, files)) return dir;
    return places.current;
}

}  // namespace app
