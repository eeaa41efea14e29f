// The temporary-file-then-rename of every output, relative to the directory checked.
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>

#include "files/leftovers.h"
#include "files/output_target.h"
#include "files/run_outputs.h"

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

// A name of the process's own for descriptor fd that opens the same file; empty where
// there is none (no /proc).
fs::path OwnName(int fd) {
    fs::path name = fs::path(kOwnDescriptors) / std::to_string(fd);
    return ::access(name.c_str(), W_OK) == 0 ? name : fs::path();
}

// The directory found at path held open, if it is still the one checked; -1 and errno
// where it is not there.
int HoldDirectory(const Target& target, std::string& reason) {
    const int fd = ::open(target.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = Reason(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 ||
        FileIdentity{info.st_dev, info.st_ino} != target.directoryIdentity) {
        ::close(fd);
        reason = "its directory was replaced while it was checked";
        return -1;
    }
    return fd;
}

// A file of no name in directory (O_TMPFILE) that a writer can still open by a name of
// the process's own; -1 where the file system or the system has none.
int OpenUnnamed(int directory, fs::path& writerPath) {
    const int fd = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kPrivateMode);
    if (fd < 0) return -1;
    writerPath = OwnName(fd);
    if (!writerPath.empty() && HoldAsInUse(fd, false)) return fd;
    ::close(fd);
    return -1;
}

// A hidden name after pattern, not yet taken in directory, that `make` (link, open) makes;
// -1 and errno where it could not.
template <typename Make>
int MakeHiddenName(const std::string& pattern, std::string& name, Make make) {
    std::random_device random;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = pattern;
        for (std::size_t i = name.size() - kTemporaryRandomChars; i < name.size(); ++i)
            name[i] = kTemporaryLetters[random() % kTemporaryLetters.size()];
        const int result = make(name.c_str());
        if (result >= 0 || errno != EEXIST) return result;
    }
    return -1;
}

// A new file under a hidden name in directory, marked in use, so that a later run does not
// take it for a killed run's leftover; -1 and errno where it could not be made.
int OpenNamed(int directory, const std::string& pattern, std::string& name) {
    return MakeHiddenName(pattern, name, [directory](const char* at) {
        const int fd = ::openat(directory, at, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                kPrivateMode);
        if (fd < 0 || HoldAsInUse(fd, true)) return fd;
        ::close(fd);  // taken for a leftover before it was marked: another name
        errno = EEXIST;
        return -1;
    });
}

// Renames temporary to target in directory only where target is not there; false and
// errno (EEXIST where it is) otherwise. A file system whose renames take no flags (NFS) gets
// a link, which fails the same way, and the temporary name then goes.
bool LinkInAsNew(int directory, const std::string& temporary, const std::string& target) {
    if (::renameat2(directory, temporary.c_str(), directory, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL) return false;
    if (::linkat(directory, temporary.c_str(), directory, target.c_str(), 0) != 0) return false;
    (void)::unlinkat(directory, temporary.c_str(), 0);  // the file is in; a hidden name is untidy
    return true;
}

// The renames onto the disk, where the directory may be read; the files are in place
// whatever comes of it.
void SyncDirectory(int directory) {
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const fs::path& path, std::string& error,
                                               Existing existing, RunOutputs* run) {
    Target target;
    if (const std::string reason = ResolveTarget(path, target); !reason.empty()) {
        error = CannotWrite(path, reason);
        return nullptr;
    }
    if (existing == Existing::kKeep && target.replaced) {
        error = CannotWrite(path, Reason(EEXIST));
        return nullptr;
    }
    auto file = std::unique_ptr<OutputFile>(new OutputFile(path, target, existing));
    std::string reason;
    file->directory_ = HoldDirectory(target, reason);
    if (file->directory_ < 0) {
        error = CannotWrite(path, reason);
        return nullptr;
    }
    RemoveLeftovers(file->directory_, file->directoryPath_);
    // Unnamed, a run killed outright leaves nothing behind; else under a hidden name.
    file->fd_ = OpenUnnamed(file->directory_, file->writerPath_);
    if (file->fd_ < 0) {
        file->fd_ = OpenNamed(file->directory_, file->pattern_, file->temporary_);
        if (file->fd_ < 0) {
            error = CannotWrite(path, Reason(errno));
            return nullptr;
        }
        file->writerPath_ = OwnName(file->fd_);
        if (file->writerPath_.empty()) file->writerPath_ = target.directory / file->temporary_;
    }
    file->run_ = run;
    if (run) run->Touched(path, file->replacing());
    return file;
}

OutputFile::OutputFile(fs::path given, const Target& target, Existing existing)
    : given_(std::move(given)),
      name_(target.name),
      directoryIdentity_(target.directoryIdentity),
      directoryPath_(target.directory),
      pattern_(target.temporaryPattern),
      replaced_(target.replaced),
      existing_(existing) {}

OutputFile::~OutputFile() {
    Discard();
    if (directory_ >= 0) ::close(directory_);
}

std::string OutputFile::Discard() {
    // The name goes first: the descriptor's lock tells the file in use until then.
    std::string left;
    if (!committed_ && !temporary_.empty() && ::unlinkat(directory_, temporary_.c_str(), 0) != 0 &&
        errno != ENOENT)
        left = "; its temporary file '" + InDirectory(directoryPath_, temporary_) + "' is left (" +
               Reason(errno) + ")";
    temporary_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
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
    // On the disk before it takes another's place; write errors that come late (a full
    // disk on a network file system) come here. A file system that cannot is still good.
    if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) return Fail(Reason(errno));
    if (!run_) return PutInPlace(existing_);
    auto held = std::unique_ptr<OutputFile>(new OutputFile(given_, Target{}, existing_));
    std::swap(held->name_, name_);
    held->directoryIdentity_ = directoryIdentity_;
    std::swap(held->directoryPath_, directoryPath_);
    std::swap(held->pattern_, pattern_);
    std::swap(held->replaced_, replaced_);
    std::swap(held->writerPath_, writerPath_);
    std::swap(held->temporary_, temporary_);
    std::swap(held->directory_, directory_);
    std::swap(held->fd_, fd_);
    committed_ = true;
    run_->Hold(std::move(held));
    return true;
}

bool OutputFile::PutInPlace(Existing existing) {
    if (fd_ < 0) return Fail("the file is closed");
    if (const std::string reason = CheckStillLeadsTo(given_, directoryIdentity_, name_);
        !reason.empty())
        return Fail(reason);
    if (temporary_.empty()) {
        // Linked in under a hidden name (the file lives as long as a descriptor or a name
        // does), then renamed over the target as a named one is.
        const fs::path writer = writerPath_;
        const int dir = directory_;
        if (MakeHiddenName(pattern_, temporary_, [&](const char* at) {
                return ::linkat(AT_FDCWD, writer.c_str(), dir, at, AT_SYMLINK_FOLLOW);
            }) != 0) {
            temporary_.clear();
            return Fail(Reason(errno));
        }
    }
    const bool placed = existing == Existing::kKeep ? LinkInAsNew(directory_, temporary_, name_)
                                                    : ::renameat(directory_, temporary_.c_str(),
                                                                 directory_, name_.c_str()) == 0;
    if (!placed) return Fail(Reason(errno));
    committed_ = true;
    temporary_.clear();
    // Its bytes are on the disk already; the lock goes with the descriptor.
    ::close(fd_);
    fd_ = -1;
    SyncDirectory(directory_);
    return true;
}

}  // namespace files
