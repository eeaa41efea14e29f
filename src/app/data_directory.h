// Where the six data files are read from.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// The --data directory when given; else the current directory when it holds the data;
// else the data beside the executable (a build tree) or the installed data directory. A
// folder holds the data when probeFile is in it.
std::filesystem::path FindDataDirectory(const std::optional<std::string>& given, const char* argv0,
                                        const char* probeFile);

}  // namespace app
