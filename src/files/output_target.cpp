// Where an output goes, checked before anything is written: every symbolic link on the
// way followed as the kernel's protected_symlinks rule would, and what the final rename
// would refuse (attributes, another user's file in a sticky directory) refused at once.
#include "files/output_target.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>

#include "files/output_file.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr long kUsualNameMax = 255;  // where the file system names none
constexpr mode_t kPermissionBits = 0777;
constexpr int kMostLinksFollowed = 40;  // as the kernel, before ELOOP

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
// taking the new file; empty when they do not, or when the file system has none. statx
// tells them without opening the file, which a file or directory the user may not read
// (a 0300 directory, a 0200 file) would not allow; the ioctl is for a file system whose
// statx does not tell them.
std::string RefusingAttributes(const fs::path& file, const char* what) {
    constexpr std::uint64_t kRefusing = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    struct statx attributes {};
    bool immutable = false;
    bool appendOnly = false;
    if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BASIC_STATS, &attributes) == 0 &&
        (attributes.stx_attributes_mask & kRefusing) == kRefusing) {
        immutable = attributes.stx_attributes & STATX_ATTR_IMMUTABLE;
        appendOnly = attributes.stx_attributes & STATX_ATTR_APPEND;
    } else {
        const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return {};
        int flags = 0;
        const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        ::close(fd);
        if (!known) return {};
        immutable = flags & FS_IMMUTABLE_FL;
        appendOnly = flags & FS_APPEND_FL;
    }
    if (immutable) return std::string(what) + " is immutable (chattr +i)";
    if (appendOnly) return std::string(what) + " is append-only (chattr +a)";
    return {};
}

FileIdentity IdentityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

}  // namespace

std::string ResolveTarget(const fs::path& path, Target& target) {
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
    target.directoryIdentity = IdentityOf(directory);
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

std::string CheckStillLeadsTo(const fs::path& path, const FileIdentity& directory,
                              const std::string& name) {
    fs::path file;
    if (const std::string reason = FollowLinks(path, file); !reason.empty()) return reason;
    const fs::path parent = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    struct stat now {};
    if (::stat(parent.c_str(), &now) != 0) return Reason(errno);
    if (IdentityOf(now) != directory || file.filename() != name)
        return "its directory was moved or replaced during the run";
    return {};
}

namespace {

// A file that exists by its inode; one still to be made by its directory's and its name.
struct OutputIdentity {
    FileIdentity file;
    std::string name;
    bool operator==(const OutputIdentity&) const = default;
};

std::optional<OutputIdentity> Identify(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return OutputIdentity{IdentityOf(info), {}};
    const fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (::stat(directory.c_str(), &info) == 0)
        return OutputIdentity{IdentityOf(info), path.filename().string()};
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
                               const std::vector<KeptFile>& kept) {
    for (const fs::path& output : outputs) {
        Target target;
        if (const std::string reason = ResolveTarget(output, target); !reason.empty())
            return CannotWrite(output, reason);
    }
    // What the console writes would be lost in the file put in its place.
    struct Console {
        int fd;
        const char* name;
    };
    constexpr Console kConsole[] = {{STDOUT_FILENO, "standard output"},
                                    {STDERR_FILENO, "standard error"}};
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::optional<OutputIdentity> output = Identify(outputs[i]);
        for (std::size_t j = 0; j < i; ++j)
            if (output == Identify(outputs[j]))
                return CannotWrite(outputs[i], "it is the same file as '" + outputs[j].string() +
                                                   "', which the run writes too");
        for (const KeptFile& file : kept)
            if (output == Identify(file.path)) return CannotWrite(outputs[i], "it is " + file.what);
        for (const Console& console : kConsole) {
            struct stat info {};
            if (::fstat(console.fd, &info) == 0 && output == OutputIdentity{IdentityOf(info), {}})
                return CannotWrite(outputs[i],
                                   std::string("it is the same file as ") + console.name);
        }
    }
    return {};
}

std::string Reason(int error) {
    return std::strerror(error);
}

std::string InDirectory(const fs::path& directory, const std::string& name) {
    return directory == "." ? name : (directory / name).string();
}

std::string CannotWrite(const fs::path& path, const std::string& reason) {
    return "cannot write '" + path.string() + "': " + reason;
}

}  // namespace files
