// A module's file, opened only where no one but root and the user running the program
// could have put it, and only when it is whole: the loader then loads the very file that
// was checked (through its descriptor), so nothing can be swapped in between.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

struct ModuleFile {
    enum class State { kAbsent, kRefused, kOpen };
    State state = State::kAbsent;
    std::string path;     // kOpen: the file's real path
    int descriptor = -1;  // kOpen: the file, open for reading, close-on-exec
    std::string refusal;  // kRefused: why, in words that name the file or the folder
};

// Opens directory/file where every folder from the root down to it and the file itself
// are owned by root or by the user running the program and writable by no one else (a
// folder with the sticky bit, as /tmp, excepted: there no one else can replace what is
// not theirs), the file is a regular file and not a symbolic link, and it holds every
// byte its ELF headers describe (a truncated one would end the program with SIGBUS when
// the dynamic loader touched its missing pages). The caller owns the descriptor.
ModuleFile OpenTrustedModuleFile(const std::filesystem::path& directory, const char* file);

}  // namespace platform
