// The temporary-file-then-rename of every output.
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

#include "files/output_target.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kNewFileMode = 0666;  // as open(2) would create it, less the umask
constexpr mode_t kPrivateMode = 0600;  // while it is written
constexpr int kNameAttempts = 100;
constexpr char kOwnDescriptors[] = "/proc/self/fd";
// Written back to the disk in stretches of this size as the file grows, so that closing a
// large recording does not wait for all of it.
constexpr std::int64_t kWriteBackBytes = std::int64_t{8} << 20;

}  // namespace

namespace {

// A file of no name in directory (O_TMPFILE) that a writer can still open by a name of
// the process's own; -1 where the file system or the system has none.
int OpenUnnamed(const fs::path& directory, fs::path& writerPath) {
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateMode);
    if (fd < 0) return -1;
    writerPath = fs::path(kOwnDescriptors) / std::to_string(fd);
    if (::access(writerPath.c_str(), W_OK) == 0) return fd;
    ::close(fd);
    return -1;
}

// A hidden name after pattern, not yet taken, that `make` (link, open) makes; -1 and errno
// where it could not.
template <typename Make>
int MakeHiddenName(const fs::path& directory, const std::string& pattern, std::string& name,
                   Make make) {
    constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = (directory / pattern).string();
        for (std::size_t i = name.size() - kTemporaryRandomChars; i < name.size(); ++i)
            name[i] = kLetters[random() % kLetters.size()];
        const int result = make(name.c_str());
        if (result >= 0 || errno != EEXIST) return result;
    }
    return -1;
}

// Renames temporary to target only where target is not there; false and errno (EEXIST
// where it is) otherwise. A file system whose renames take no flags (NFS) gets a link, which
// fails the same way, and the temporary name then goes.
bool LinkInAsNew(const fs::path& temporary, const fs::path& target) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL) return false;
    if (::link(temporary.c_str(), target.c_str()) != 0) return false;
    (void)::unlink(temporary.c_str());  // the file is in; a hidden name left is only untidy
    return true;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const fs::path& path, std::string& error,
                                               Existing existing) {
    Target target;
    if (const std::string reason = ResolveTarget(path, target); !reason.empty()) {
        error = CannotWrite(path, reason);
        return nullptr;
    }
    if (existing == Existing::kKeep && target.replaced) {
        error = CannotWrite(path, Reason(EEXIST));
        return nullptr;
    }
    auto file = std::unique_ptr<OutputFile>(new OutputFile(path, target.file));
    file->existing_ = existing;
    file->directory_ = target.directory;
    file->pattern_ = target.temporaryPattern;
    file->replaced_ = target.replaced;
    // Unnamed, a run killed outright leaves nothing behind; else under a hidden name.
    file->fd_ = OpenUnnamed(target.directory, file->writerPath_);
    file->named_ = file->fd_ < 0;
    if (file->named_) {
        std::string name;
        file->fd_ =
            MakeHiddenName(target.directory, target.temporaryPattern, name, [](const char* at) {
                return ::open(at, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateMode);
            });
        if (file->fd_ < 0) {
            error = CannotWrite(path, Reason(errno));
            return nullptr;
        }
        file->temporary_ = name;
        file->writerPath_ = name;
    }
    return file;
}

OutputFile::OutputFile(fs::path given, fs::path target)
    : given_(std::move(given)), target_(std::move(target)) {}

OutputFile::~OutputFile() {
    Discard();
}

std::string OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    std::string left;
    if (!committed_ && !temporary_.empty() && ::unlink(temporary_.c_str()) != 0 && errno != ENOENT)
        left = "; its temporary file '" + temporary_.string() + "' is left (" + Reason(errno) + ")";
    temporary_.clear();
    return left;
}

bool OutputFile::Fail(const std::string& reason) {
    error_ = CannotWrite(given_, reason);
    error_ += Discard();
    return false;
}

bool OutputFile::Write(std::span<const std::uint8_t> bytes) {
    if (fd_ < 0) return Fail("the file is closed");
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return Fail(Reason(errno));
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

void OutputFile::WrittenUpTo(std::int64_t offset) {
    if (fd_ < 0 || offset - writingBackFrom_ < kWriteBackBytes) return;
    // Only a hint: where it fails, the bytes are written back as they would have been.
    (void)::sync_file_range(fd_, writingBackFrom_, offset - writingBackFrom_,
                            SYNC_FILE_RANGE_WRITE);
    writingBackFrom_ = offset;
}

void OutputFile::TakeOverReplacedFile() {
    mode_t mode = 0;
    if (replaced_) {
        // Root keeps the owner and group of a file it replaces, as cp writing into it would;
        // anyone else keeps the group where it may. Failing that the file is still good.
        if (::fchown(fd_, replaced_->owner, replaced_->group) != 0)
            (void)::fchown(fd_, static_cast<uid_t>(-1), replaced_->group);
        mode = replaced_->mode;  // and the permissions, as with cp
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = kNewFileMode & ~mask;
    }
    // Some file systems keep no permissions; the file is still good to write.
    (void)::fchmod(fd_, mode);
}

bool OutputFile::Commit() {
    if (fd_ < 0) return Fail("the file is closed");
    TakeOverReplacedFile();
    if (!named_) {
        // Linked in under a hidden name (held open: the file lives as long as a descriptor
        // or a name does), then renamed over the target as a named one is.
        std::string name;
        const fs::path writer = writerPath_;
        if (MakeHiddenName(directory_, pattern_, name, [&](const char* at) {
                return ::linkat(AT_FDCWD, writer.c_str(), AT_FDCWD, at, AT_SYMLINK_FOLLOW);
            }) != 0)
            return Fail(Reason(errno));
        temporary_ = name;
    }
    const int fd = fd_;
    fd_ = -1;
    // Delayed write errors (a full disk on a network file system) come with the close.
    if (::close(fd) != 0) return Fail(Reason(errno));
    if (existing_ == Existing::kKeep) {
        if (!LinkInAsNew(temporary_, target_)) return Fail(Reason(errno));
    } else if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(Reason(errno));
    }
    committed_ = true;
    temporary_.clear();
    return true;
}

}  // namespace files
