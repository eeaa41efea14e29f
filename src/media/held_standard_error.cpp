#include "media/held_standard_error.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>

namespace media {

HeldStandardError::HeldStandardError() {
    held_ = ::memfd_create("tovel-held-stderr", MFD_CLOEXEC);
    if (held_ < 0) return;
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || ::dup2(held_, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        ::close(held_);
        held_ = saved_ = -1;
    }
}

std::string HeldStandardError::Release() {
    if (held_ < 0) return {};
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    std::string said;
    char block[4096];
    ssize_t got = 0;
    while ((got = ::pread(held_, block, sizeof block, static_cast<off_t>(said.size()))) > 0)
        said.append(block, static_cast<std::size_t>(got));
    ::close(held_);
    held_ = saved_ = -1;
    return said;
}

bool X264AllocationFailed(const std::string& said) {
    // x264's words for it, "x264 [error]: malloc of size N failed".
    const std::size_t at = said.find("x264 [error]: malloc of size ");
    return at != std::string::npos && said.find(" failed", at) != std::string::npos;
}

void WriteToStandardError(const std::string& said) {
    std::size_t written = 0;
    while (written < said.size()) {
        const ssize_t wrote = ::write(STDERR_FILENO, said.data() + written, said.size() - written);
        if (wrote <= 0) return;
        written += static_cast<std::size_t>(wrote);
    }
}

}  // namespace media
