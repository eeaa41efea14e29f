// DOS file handles on top of the host's file system: open existing files read-only by
// name in the data directory, with the DOS error codes the program expects.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "machine/pc.h"

namespace pc {

class DosFiles {
  public:
    // DOS leaves 15 handles to a program once the five standard ones are open.
    static constexpr int kMaxOpenFiles = 15;

    explicit DosFiles(std::filesystem::path directory);
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    DosResult Open(std::string_view name);
    DosResult Size(FileHandle file);
    DosResult Seek(FileHandle file, std::uint32_t offset);
    DosResult Read(FileHandle file, std::span<std::uint8_t> into);
    DosResult Close(FileHandle file);

    int OpenCount() const;

  private:
    std::FILE* Lookup(FileHandle file) const;

    std::filesystem::path directory_;
    std::vector<std::FILE*> open_;  // index + first handle number = handle
};

}  // namespace pc
