// The program's own modules: parts linked into shared objects of their own (FFmpeg's
// writer, the window, the chip's emulator), so that a run loads the libraries behind them
// only when it uses them, and a machine without those libraries still runs what does not
// need them.
//
// A module is looked for only in places as trusted as the program itself: beside it (the
// build tree, an unpacked copy), in the build tree for the build's own tests and
// benchmarks, and in the library folder of its installation; the first file found is the
// one loaded or refused. It is loaded only where no one but root and the user running the
// program could have put it (module_file.h), only when whole, and only when it is of the
// program's own version (module_version.h). Once loaded it stays loaded until the program
// ends, since what it made (a writer, a host) may live that long.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct Module {
    const char* file;   // its file name, tovel-<kind>.so
    const char* kind;   // what it is, for the messages: "media", "window"
    const char* entry;  // the name of its one entry
};

// The module's entry, found and loaded on the first call for it; nullptr, with the reason
// in one line naming the file, where it is not installed, is refused, cannot be loaded or
// is not the module.
void* LoadEntry(const Module& module, std::string& error);

// Every folder a module is looked for in, most specific first.
std::vector<std::filesystem::path> ModuleFolders();

template <class Function>
Function* LoadEntry(const Module& module, std::string& error) {
    return reinterpret_cast<Function*>(LoadEntry(module, error));
}

}  // namespace platform
