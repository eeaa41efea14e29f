// DOS opens, reads, seeks and closes on the host's files, with DOS's error codes.
#include "machine/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pc {
namespace {

constexpr FileHandle kFirstHandle = 5;  // 0..4 are the standard handles
constexpr std::uint16_t kDosInvalidHandle = 6;

// DOS tells a missing file from a missing folder where the host reports ENOENT for both, so the
// parent is looked up: an existing or empty parent means the file is what is missing. Errors not
// listed become access denied.
std::uint16_t DosErrorFor(int error, const std::filesystem::path& path) {
    switch (error) {
        case ENOENT: {
            std::error_code ec;
            const auto parent = path.parent_path();
            const bool parentExists = parent.empty() || std::filesystem::is_directory(parent, ec);
            return parentExists ? kDosFileNotFound : kDosPathNotFound;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        default:
            return kDosAccessDenied;
    }
}

}  // namespace

DosFiles::DosFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

DosFiles::~DosFiles() {
    for (std::FILE* f : open_)
        if (f) std::fclose(f);
}

// Counts the occupied slots, since Close leaves empty ones behind and the table's size would be
// too high.
int DosFiles::OpenCount() const {
    int count = 0;
    for (std::FILE* f : open_) count += f != nullptr;
    return count;
}

// On success the value is the new handle; on failure it is 0 beside the DOS error code.
DosResult DosFiles::Open(std::string_view name) {
    const std::filesystem::path path = directory_ / std::filesystem::path(name);
    if (OpenCount() >= kMaxOpenFiles) return {kDosTooManyOpenFiles, 0};

    // Only a regular file is a file to DOS: a directory, device, FIFO or socket is refused
    // before it is opened, and opening does not wait for a FIFO's writer. The check on the
    // opened file closes the gap between the two.
    struct stat info {};
    // A failed stat is not reported here: the open below fails in its turn and its errno picks the
    // code.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return {kDosAccessDenied, 0};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {DosErrorFor(errno, path), 0};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {kDosAccessDenied, 0};
    }
    // From here the stream owns the descriptor and fclose closes both; only when this call fails
    // must the descriptor be closed by hand.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return {DosErrorFor(errno, path), 0};
    }

    // The lowest free slot is used again: with 5, 6 and 7 open, closing 6 makes the next open
    // return 6.
    for (std::size_t i = 0; i < open_.size(); ++i) {
        if (!open_[i]) {
            open_[i] = f;
            return {0, static_cast<std::uint32_t>(kFirstHandle + i)};
        }
    }
    open_.push_back(f);
    return {0, static_cast<std::uint32_t>(kFirstHandle + open_.size() - 1)};
}

// Null stands for every handle that is not open: below 5, past the table's end, or closed already.
std::FILE* DosFiles::Lookup(FileHandle file) const {
    const int index = file - kFirstHandle;
    if (index < 0 || index >= static_cast<int>(open_.size())) return nullptr;
    return open_[index];
}

// Asks the descriptor for the length, so the read position stays where it is.
DosResult DosFiles::Size(FileHandle file) {
    std::FILE* f = Lookup(file);
    if (!f) return {kDosInvalidHandle, 0};
    struct stat info {};
    if (::fstat(::fileno(f), &info) != 0 || info.st_size < 0) return {kDosReadFault, 0};
    return {0, static_cast<std::uint64_t>(info.st_size)};
}

// The offset counts from the start of the file. Going past the end is no error; the next read then
// gets 0 bytes.
DosResult DosFiles::Seek(FileHandle file, std::uint32_t offset) {
    std::FILE* f = Lookup(file);
    if (!f) return {kDosInvalidHandle, 0};
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return {kDosReadFault, 0};
    return {0, offset};
}

// Reaching the end is a success with a smaller count: asking for 128 bytes with 10 left returns
// 10. A read fault also reports how many bytes arrived before it.
DosResult DosFiles::Read(FileHandle file, std::span<std::uint8_t> into) {
    std::FILE* f = Lookup(file);
    if (!f) return {kDosInvalidHandle, 0};
    const std::size_t got = std::fread(into.data(), 1, into.size(), f);
    if (got < into.size() && std::ferror(f)) return {kDosReadFault, got};
    return {0, got};
}

DosResult DosFiles::Close(FileHandle file) {
    std::FILE* f = Lookup(file);
    if (!f) return {kDosInvalidHandle, 0};
    // The slot is emptied, not erased, because a handle is its index plus 5 and erasing would
    // renumber the files after it.
    open_[file - kFirstHandle] = nullptr;
    std::fclose(f);
    return {};
}

}  // namespace pc
