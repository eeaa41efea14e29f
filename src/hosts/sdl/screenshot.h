// Where the window's screenshots go: each under the first free name tovel-NNNN.png of a
// folder, written as every output file is (files/output_file.h), so that it appears only
// complete and never takes the place of a file that was there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace hosts {

// png written as a new file in directory; the file written, or empty where none could be.
std::filesystem::path SaveNewScreenshot(const std::filesystem::path& directory,
                                        std::span<const std::uint8_t> png);

}  // namespace hosts
