// Where the six data files are read from.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace app {

// The folders searched for the data, in this order after --data.
struct DataPlaces {
    std::filesystem::path current = ".";
    std::filesystem::path executable;  // the program's own folder
    std::filesystem::path installed;
};

// The places of the program running now: argv0 where /proc cannot tell its folder.
DataPlaces ProgramDataPlaces(const char* argv0);

// The --data directory when given; else the first folder that holds every one of files:
// the current directory, `data` beside the executable (a build tree), `../share/tovel`
// beside it (an installed prefix), the installed data directory. None: the current
// directory, whose missing files the run then reports.
std::filesystem::path FindDataDirectory(const std::optional<std::string>& given,
                                        const DataPlaces& places,
                                        std::span<const char* const> files);

}  // namespace app
