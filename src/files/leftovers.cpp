// The leftovers of killed runs, found by their name and owner and told from the files of
// runs still writing by the lock each writer holds (flock, which network file systems keep
// across machines).
#include "files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/output_target.h"

namespace files {
namespace {

void Say(const std::string& line) {
    std::fprintf(stderr, "tovel: %s\n", line.c_str());
}

// The leftover name of directory, if it is a leftover: opened, checked and locked; -1 where
// it is not one, in use, or cannot be told.
int LockLeftover(int directory, const char* name, const std::string& shown) {
    const int fd =
        ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)  // no locks here: whether a run writes it cannot be told
            Say("'" + shown +
                "' may be left by a run that was killed; remove it where no run "
                "is writing it");
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
    const std::size_t frame = kTemporaryLead.size() + kTemporaryTail.size();
    if (name.size() < frame || !name.starts_with(kTemporaryLead)) return false;
    const std::string_view tail = name.substr(name.size() - kTemporaryTail.size());
    if (!tail.starts_with(kTemporaryMark)) return false;
    return tail.substr(kTemporaryMark.size()).find_first_not_of(kTemporaryLetters) ==
           std::string_view::npos;
}

bool HoldAsInUse(int fd, bool named) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return true;  // no locks here: leftovers are then only told
    struct stat info {};
    return !named || ::fstat(fd, &info) != 0 || info.st_nlink > 0;
}

void RemoveLeftovers(int directory, const std::filesystem::path& shownAs) {
    const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;  // a directory the user may not list keeps what it holds
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        const std::string shown = InDirectory(shownAs, entry->d_name);
        const int fd = LockLeftover(listing, entry->d_name, shown);
        if (fd < 0) continue;
        // Still the file checked and locked, not one put under its name since.
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd, &locked) == 0 &&
            ::fstatat(listing, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            if (::unlinkat(listing, entry->d_name, 0) == 0)
                Say("removed '" + shown + "', left by a run that was killed");
            else
                Say("'" + shown +
                    "', left by a run that was killed, cannot be removed: " + Reason(errno));
        }
        ::close(fd);
    }
    ::closedir(entries);
}

}  // namespace files
