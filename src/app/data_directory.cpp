// The data-folder search: --data, the current directory, beside the program, the installed data.
#include "app/data_directory.h"

#include <array>
#include <system_error>

#ifndef TOVEL_INSTALLED_DATA_DIR
#define TOVEL_INSTALLED_DATA_DIR "/usr/local/share/tovel"
#endif

namespace app {
namespace {

bool HoldsData(const std::filesystem::path& dir, const char* probeFile) {
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / probeFile, ec);
}

std::filesystem::path ExecutableDirectory(const char* argv0) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec && argv0) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

}  // namespace

std::filesystem::path FindDataDirectory(const std::optional<std::string>& given, const char* argv0,
                                        const char* probeFile) {
    if (given) return *given;
    if (HoldsData(".", probeFile)) return ".";
    const auto exeDir = ExecutableDirectory(argv0);
    const std::array<std::filesystem::path, 3> candidates = {
        exeDir / "data", exeDir / ".." / "share" / "tovel", TOVEL_INSTALLED_DATA_DIR};
    for (const auto& dir : candidates)
        if (HoldsData(dir, probeFile)) return dir;
    return ".";
}

}  // namespace app
