// Where an output goes, as the checks before the run find it; what output_file.cpp makes
// and replaces there.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The hidden name of a temporary file: "." NAME ".XXXXXX", the X's random.
inline constexpr std::string_view kTemporaryLead = ".";
inline constexpr std::string_view kTemporaryTail = ".XXXXXX";
inline constexpr std::size_t kTemporaryRandomChars = kTemporaryTail.size() - 1;

// What a replaced file passes on to the one that takes its place.
struct ReplacedFile {
    mode_t mode = 0;  // permission bits
    uid_t owner = 0;
    gid_t group = 0;
};

// What a target turned out to be.
struct Target {
    std::filesystem::path file;       // symbolic links followed
    std::filesystem::path directory;  // "." for a bare name
    std::string name;
    std::optional<ReplacedFile> replaced;  // the file there now
    std::string temporaryPattern;          // within directory
};

// An empty reason when path can be written; then target says where it goes.
std::string ResolveTarget(const std::filesystem::path& path, Target& target);

std::string Reason(int error);  // strerror's
std::string CannotWrite(const std::filesystem::path& path, const std::string& reason);

}  // namespace files
