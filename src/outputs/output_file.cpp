// The checks before a run and the temporary-file-then-rename of every output.
#include "outputs/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

namespace outputs {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryLead = ".";
constexpr std::string_view kTemporaryTail = ".XXXXXX";  // mkstemp's six random characters
constexpr long kUsualNameMax = 255;                     // where the file system names none
constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kNewFileMode = 0666;  // as open(2) would create it, less the umask

// What a target turned out to be.
struct Target {
    fs::path file;       // symbolic links followed
    fs::path directory;  // "." for a bare name
    std::string name;
    std::optional<mode_t> replacedMode;  // the permissions of a file it replaces
    std::string temporaryPattern;        // within directory
};

std::string Reason(int error) {
    return std::strerror(error);
}

std::string CannotWrite(const fs::path& path, const std::string& reason) {
    return "cannot write '" + path.string() + "': " + reason;
}

// An empty reason when path can be written; then target says where it goes.
std::string Resolve(const fs::path& path, Target& target) {
    target.file = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode)) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real)
                return errno == ENOENT ? "it is a symbolic link to a missing file" : Reason(errno);
            target.file = real;
            std::free(real);
            if (::stat(target.file.c_str(), &info) != 0) return Reason(errno);
        }
        if (S_ISDIR(info.st_mode)) return "it is a directory";
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (::access(target.file.c_str(), W_OK) != 0)
            return errno == EACCES ? "it is read-only" : Reason(errno);
        target.replacedMode = info.st_mode & kPermissionBits;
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
    }
    return {};
}

std::unique_ptr<OutputFile> OutputFile::Create(const fs::path& path, std::string& error) {
    Target target;
    if (const std::string reason = Resolve(path, target); !reason.empty()) {
        error = CannotWrite(path, reason);
        return nullptr;
    }
    std::string temporary = (target.directory / target.temporaryPattern).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = CannotWrite(path, Reason(errno));
        return nullptr;
    }
    mode_t mode = 0;
    if (target.replacedMode) {
        mode = *target.replacedMode;  // a replaced file keeps its permissions, as with cp
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = kNewFileMode & ~mask;
    }
    // Some file systems keep no permissions; the file is still good to write.
    (void)::fchmod(fd, mode);
    return std::unique_ptr<OutputFile>(new OutputFile(path, target.file, temporary, fd));
}

OutputFile::OutputFile(fs::path given, fs::path target, fs::path temporary, int fd)
    : given_(std::move(given)),
      target_(std::move(target)),
      temporary_(std::move(temporary)),
      fd_(fd) {}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::Fail(const std::string& reason) {
    error_ = CannotWrite(given_, reason);
    Discard();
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

bool OutputFile::Commit() {
    if (fd_ < 0) return Fail("the file is closed");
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
