// Opens a module's file from a trusted place and checks that it is whole (module_file.h).
#include "platform/module_file.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kRootUid = 0;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;
constexpr unsigned char kNativeElfClass =
    sizeof(void*) == sizeof(std::uint64_t) ? ELFCLASS64 : ELFCLASS32;

class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

// Why a folder or file in the module's place is not trusted; empty where it is.
std::string Distrust(const struct stat& status, const std::string& subject) {
    if (status.st_uid != kRootUid && status.st_uid != ::geteuid())
        return subject + " is owned by uid " + std::to_string(status.st_uid) +
               ", not by root or the user running tovel";
    const bool sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX);
    if ((status.st_mode & kWritableByOthers) && !sticky)
        return subject + " is writable by others than its owner";
    return {};
}

ModuleFile Refused(std::string why) {
    ModuleFile refused;
    refused.state = ModuleFile::State::kRefused;
    refused.refusal = std::move(why);
    return refused;
}

// The bytes the file's ELF headers describe: the header tables and every loaded segment.
// Nothing where the file is no ELF object of the program's own class, which the dynamic
// loader refuses by itself with its reason.
std::optional<std::uint64_t> DescribedBytes(int fd, std::uint64_t fileBytes) {
    ElfW(Ehdr) header;
    if (fileBytes < sizeof header || ::pread(fd, &header, sizeof header, 0) != sizeof header)
        return std::nullopt;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != kNativeElfClass || header.e_phentsize != sizeof(ElfW(Phdr)))
        return std::nullopt;
    const std::uint64_t programHeadersEnd =
        header.e_phoff + std::uint64_t{header.e_phnum} * header.e_phentsize;
    const std::uint64_t sectionHeadersEnd =
        header.e_shoff + std::uint64_t{header.e_shnum} * header.e_shentsize;
    std::uint64_t described = std::max(programHeadersEnd, sectionHeadersEnd);
    if (programHeadersEnd > fileBytes) return described;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    const auto tableBytes = static_cast<ssize_t>(segments.size() * sizeof(ElfW(Phdr)));
    if (::pread(fd, segments.data(), tableBytes, header.e_phoff) != tableBytes) return std::nullopt;
    for (const ElfW(Phdr) & segment : segments)
        if (segment.p_type == PT_LOAD)
            described = std::max<std::uint64_t>(described, segment.p_offset + segment.p_filesz);
    return described;
}

}  // namespace

ModuleFile OpenTrustedModuleFile(const fs::path& directory, const char* file) {
    std::error_code ec;
    // The folder's real path, walked from the root one folder at a time without following
    // a link, so that each folder checked is the one the next is opened in (as a path alone:
    // a folder may be searched without being listed).
    const fs::path real = fs::canonical(directory, ec);
    if (ec) return {};
    Descriptor folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    fs::path reached = real.root_path();
    std::string distrust;
    struct stat status {};
    if (folder.get() < 0 || ::fstat(folder.get(), &status) != 0) return {};
    distrust = Distrust(status, reached.string());
    for (const fs::path& name : real.relative_path()) {
        Descriptor next(
            ::openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0 || ::fstat(next.get(), &status) != 0) return {};
        reached /= name;
        if (distrust.empty()) distrust = Distrust(status, reached.string());
        folder = std::move(next);
    }
    const std::string path = (reached / file).string();
    // Looked at before it is opened: opening a pipe planted there would wait for a writer.
    if (::fstatat(folder.get(), file, &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (!distrust.empty()) return Refused(distrust);
    if (S_ISLNK(status.st_mode)) return Refused(path + " is a symbolic link");
    if (!S_ISREG(status.st_mode)) return Refused(path + " is not a regular file");
    Descriptor module(::openat(folder.get(), file, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (module.get() < 0) return Refused(path + " cannot be opened: " + std::strerror(errno));
    if (::fstat(module.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return Refused(path + " is not a regular file");
    distrust = Distrust(status, path);
    if (!distrust.empty()) return Refused(distrust);
    const auto fileBytes = static_cast<std::uint64_t>(status.st_size);
    const std::optional<std::uint64_t> described = DescribedBytes(module.get(), fileBytes);
    if (described && *described > fileBytes)
        return Refused(path + " is truncated: its headers describe " + std::to_string(*described) +
                       " bytes, the file holds " + std::to_string(fileBytes));
    ModuleFile opened;
    opened.state = ModuleFile::State::kOpen;
    opened.path = path;
    opened.descriptor = module.release();
    return opened;
}

}  // namespace platform
