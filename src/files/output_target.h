// Where an output goes, as the checks before the run find it; what output_file.cpp makes
// and replaces there.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace files {

// The hidden name of a temporary file: "." NAME ".tovel-XXXXXX", the X's random; the
// word marks it as ours, so that one a killed run left can be told from another program's.
inline constexpr std::string_view kTemporaryLead = ".";
inline constexpr std::string_view kTemporaryMark = ".tovel-";
inline constexpr std::size_t kTemporaryRandomChars = 6;
inline constexpr std::string_view kTemporaryTail = ".tovel-XXXXXX";
static_assert(kTemporaryTail.size() == kTemporaryMark.size() + kTemporaryRandomChars);
inline constexpr std::string_view kTemporaryLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// What a replaced file passes on to the one that takes its place.
struct ReplacedFile {
    mode_t mode = 0;  // permission bits
    uid_t owner = 0;
    gid_t group = 0;
};

// A directory or file by what it is, not by its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// What a target turned out to be.
struct Target {
    std::filesystem::path file;       // symbolic links followed
    std::filesystem::path directory;  // "." for a bare name
    FileIdentity directoryIdentity;   // the directory checked
    std::string name;
    std::optional<ReplacedFile> replaced;  // the file there now
    std::string temporaryPattern;          // within directory
};

// An empty reason when path can be written; then target says where it goes.
std::string ResolveTarget(const std::filesystem::path& path, Target& target);

// An empty reason when path still leads to the file name in the directory identified so,
// every link on the way followed as ResolveTarget follows them: a directory moved or put
// in another's place during the run is not written.
std::string CheckStillLeadsTo(const std::filesystem::path& path, const FileIdentity& directory,
                              const std::string& name);

std::string Reason(int error);  // strerror's
// name in directory as the user would write it: without "./" for the current directory.
std::string InDirectory(const std::filesystem::path& directory, const std::string& name);
std::string CannotWrite(const std::filesystem::path& path, const std::string& reason);

}  // namespace files
