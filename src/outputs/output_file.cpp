// The checks before a run and the temporary-file-then-rename of every output.
#include "outputs/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <string_view>

namespace outputs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryLead = ".";
constexpr std::string_view kTemporaryTail = ".XXXXXX";  // mkstemp's six random characters
constexpr long kUsualNameMax = 255;                     // where the file system names none
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // as open(2) would create it, less the umask
constexpr mode_t kPrivateMode = 0600;  // while it is written
constexpr std::size_t kTemporaryRandom = kTemporaryTail.size() - 1;  // the X's after the dot
constexpr int kNameAttempts = 100;
constexpr int kMostLinksFollowed = 40;  // as the kernel, before ELOOP
constexpr char kOwnDescriptors[] = "/proc/self/fd";

// What a target turned out to be.
struct Target {
    fs::path file;       // symbolic links followed
    fs::path directory;  // "." for a bare name
    std::string name;
    std::optional<ReplacedFile> replaced;  // the file there now
    std::string temporaryPattern;          // within directory
};

std::string Reason(int error) {
    return std::strerror(error);
}

std::string CannotWrite(const fs::path& path, const std::string& reason) {
    return "cannot write '" + path.string() + "': " + reason;
}

// True where the kernel's protected_symlinks rule would not follow link, found in the
// directory dir: a link in a sticky world-writable directory (/tmp) is followed only when
// it belongs to the user or to the directory's owner.
bool PlantedLink(const struct stat& link, const struct stat& dir) {
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid;
}

// path with every symbolic link on it followed, component by component as the kernel
// walks it, each checked by PlantedLink; an empty reason when that went well.
std::string FollowLinks(const fs::path& path, fs::path& resolved) {
    const fs::path given = path.relative_path();
    std::deque<fs::path> rest(given.begin(), given.end());
    fs::path done = path.is_absolute() ? path.root_path() : fs::path(".");
    int links = 0;
    bool lastIsLink = false;  // the last component left came from a link's target
    while (!rest.empty()) {
        const fs::path part = rest.front();
        rest.pop_front();
        if (part.empty() || part == ".") continue;
        const fs::path next = done / part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) {
            if (errno != ENOENT || !rest.empty()) return Reason(errno);
            if (lastIsLink) return "it is a symbolic link to a missing file";
            done = next;  // a file still to be made
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            done = next;
            continue;
        }
        if (++links > kMostLinksFollowed) return Reason(ELOOP);
        struct stat dir {};
        if (::stat(done.c_str(), &dir) != 0) return Reason(errno);
        if (PlantedLink(info, dir))
            return "it goes through '" + next.lexically_normal().string() +
                   "', a symbolic link of another user in a shared directory";
        std::string to(PATH_MAX, '\0');
        const ssize_t length = ::readlink(next.c_str(), to.data(), to.size());
        if (length < 0) return Reason(errno);
        to.resize(static_cast<std::size_t>(length));
        const fs::path link(to);
        if (rest.empty()) lastIsLink = true;
        if (link.is_absolute()) done = link.root_path();
        const fs::path relative = link.relative_path();
        rest.insert(rest.begin(), relative.begin(), relative.end());
    }
    resolved = done.lexically_normal();
    return {};
}

// Why the file's attributes (chattr) keep it from being replaced, or its directory from
// taking the new file; empty when they do not, or when the file system has none.
std::string RefusingAttributes(const fs::path& file, const char* what) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    if (!known) return {};
    if (flags & FS_IMMUTABLE_FL) return std::string(what) + " is immutable (chattr +i)";
    if (flags & FS_APPEND_FL) return std::string(what) + " is append-only (chattr +a)";
    return {};
}

// An empty reason when path can be written; then target says where it goes.
std::string Resolve(const fs::path& path, Target& target) {
    if (const std::string reason = FollowLinks(path, target.file); !reason.empty()) return reason;
    struct stat info {};
    if (::stat(target.file.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a directory";
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (const std::string reason = RefusingAttributes(target.file, "it"); !reason.empty())
            return reason;
        if (::access(target.file.c_str(), W_OK) != 0)
            return errno == EACCES ? "it is read-only" : Reason(errno);
        target.replaced = ReplacedFile{info.st_mode & kPermissionBits, info.st_uid, info.st_gid};
    } else if (errno != ENOENT) {
        return Reason(errno);
    }

    target.name = target.file.filename().string();
    if (target.name.empty()) return "it names no file";
    target.directory = target.file.parent_path();
    if (target.directory.empty()) target.directory = ".";
    struct stat directory {};
    if (::stat(target.directory.c_str(), &directory) != 0) return Reason(errno);
    if (!S_ISDIR(directory.st_mode)) return Reason(ENOTDIR);
    // The temporary file is made there and renamed there.
    if (::access(target.directory.c_str(), W_OK | X_OK) != 0) return Reason(errno);
    if (const std::string reason = RefusingAttributes(target.directory, "its directory");
        !reason.empty())
        return reason;
    // In a sticky directory only the file's owner, the directory's or root may replace it.
    if (target.replaced && (directory.st_mode & S_ISVTX) && ::geteuid() != 0 &&
        target.replaced->owner != ::geteuid() && directory.st_uid != ::geteuid())
        return "it belongs to another user in a sticky directory";

    long nameMax = ::pathconf(target.directory.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = kUsualNameMax;
    const std::size_t directoryBytes = target.directory.native().size() + 1;
    if (target.name.size() > static_cast<std::size_t>(nameMax) ||
        directoryBytes + target.name.size() >= PATH_MAX)
        return Reason(ENAMETOOLONG);
    const std::size_t limit =
        std::min(static_cast<std::size_t>(nameMax), PATH_MAX - 1 - directoryBytes);
    target.temporaryPattern = TemporaryPattern(target.name, limit);
    if (target.temporaryPattern.empty()) return Reason(ENAMETOOLONG);
    return {};
}

// A file that exists by its inode; one still to be made by its directory's and its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> Identify(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return FileIdentity{info.st_dev, info.st_ino, {}};
    const fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (::stat(directory.c_str(), &info) == 0)
        return FileIdentity{info.st_dev, info.st_ino, path.filename().string()};
    return std::nullopt;
}

}  // namespace

std::string TemporaryPattern(const std::string& name, std::size_t limit) {
    const std::size_t frame = kTemporaryLead.size() + kTemporaryTail.size();
    if (limit < frame) return {};
    std::size_t keep = std::min(name.size(), limit - frame);
    // Not inside a UTF-8 sequence: its continuation bytes are 10xxxxxx.
    while (keep > 0 && keep < name.size() && (name[keep] & 0xC0) == 0x80) --keep;
    return std::string(kTemporaryLead) + name.substr(0, keep) + std::string(kTemporaryTail);
}

std::string CheckOutputTargets(const std::vector<fs::path>& outputs,
                               const std::vector<fs::path>& inputs) {
    for (const fs::path& output : outputs) {
        Target target;
        if (const std::string reason = Resolve(output, target); !reason.empty())
            return CannotWrite(output, reason);
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::optional<FileIdentity> output = Identify(outputs[i]);
        for (std::size_t j = 0; j < i; ++j)
            if (output == Identify(outputs[j]))
                return CannotWrite(outputs[i], "it is the same file as '" + outputs[j].string() +
                                                   "', which the run writes too");
        for (const fs::path& input : inputs)
            if (output == Identify(input))
                return CannotWrite(outputs[i], "it is the data file '" + input.string() + "'");
        // The text screens would be lost in the file put in its place.
        struct stat console {};
        if (::fstat(STDOUT_FILENO, &console) == 0 &&
            output == FileIdentity{console.st_dev, console.st_ino, {}})
            return CannotWrite(outputs[i], "it is the same file as standard output");
    }
    return {};
}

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
        for (std::size_t i = name.size() - kTemporaryRandom; i < name.size(); ++i)
            name[i] = kLetters[random() % kLetters.size()];
        const int result = make(name.c_str());
        if (result >= 0 || errno != EEXIST) return result;
    }
    return -1;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Create(const fs::path& path, std::string& error) {
    Target target;
    if (const std::string reason = Resolve(path, target); !reason.empty()) {
        error = CannotWrite(path, reason);
        return nullptr;
    }
    auto file = std::unique_ptr<OutputFile>(new OutputFile(path, target.file));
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
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(Reason(errno));
    committed_ = true;
    temporary_.clear();
    return true;
}

}  // namespace outputs
