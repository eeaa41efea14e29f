// Small PCX files for tests: a 320x200 picture encoded as the loader reads it (runs within
// a row, values of 192 and above always as runs), with the marker and an 8-bit palette.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "machine/pc.h"

namespace tovel::test {

using PixelImage = std::vector<std::uint8_t>;              // pc::kScreenBytes palette indices
using Palette8 = std::array<std::uint8_t, pc::kDacBytes>;  // 8-bit red, green, blue

// The 128-byte header of a 320 x 200 picture, 8 bits in one plane.
std::vector<std::uint8_t> PcxHeader();
// The image data alone: the rows' run-length codes, without header, marker and palette.
std::vector<std::uint8_t> EncodePcxRows(const PixelImage& pixels);
std::vector<std::uint8_t> EncodePcx(const PixelImage& pixels, const Palette8& palette);
void WritePcx(const std::filesystem::path& path, const PixelImage& pixels, const Palette8& palette);
// Writes bytes as a file, for every test, benchmark and fuzz seed that needs one.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Every entry of dir by name: a file's contents, a symbolic link as "-> " and its target.
std::map<std::string, std::string> DirectoryEntries(const std::filesystem::path& dir);

// A fresh directory under the system's temporary directory, removed with the object.
class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace tovel::test
