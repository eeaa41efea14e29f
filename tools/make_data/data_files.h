// The six files the intro reads, made from our own drawings and our own tune.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "intro/data_files.h"

namespace tovel::art {

inline constexpr std::string_view kModuleFile = kMusicFile;

// The bytes of one of the six files, by name; throws for any other name.
std::vector<std::uint8_t> DataFileBytes(std::string_view name);
void WriteDataFiles(const std::filesystem::path& directory);
// Writes a file of the generator's whole; throws where it cannot.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tovel::art
