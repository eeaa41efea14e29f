// Finds, loads and keeps the program's modules (module_loader.h).
#include "platform/module_loader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#ifndef TOVEL_MODULE_LIBDIR
#define TOVEL_MODULE_LIBDIR "lib/tovel"
#endif
#ifndef TOVEL_INSTALLED_MODULE_DIR
#define TOVEL_INSTALLED_MODULE_DIR "/usr/local/lib/tovel"
#endif

namespace platform {
namespace {

namespace fs = std::filesystem;

fs::path ExecutableDirectory() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// Where the module may be, most specific first.
std::vector<fs::path> Candidates(const char* file) {
    const fs::path exeDir = ExecutableDirectory();
    std::vector<fs::path> candidates;
    if (!exeDir.empty()) {
        candidates.push_back(exeDir / file);
        candidates.push_back(exeDir / ".." / TOVEL_MODULE_LIBDIR / file);
    }
    candidates.push_back(fs::path(TOVEL_INSTALLED_MODULE_DIR) / file);
#ifdef TOVEL_BUILD_DIR
    // Only a program of the build tree itself (a test, a benchmark) looks there.
    const fs::path buildDir = TOVEL_BUILD_DIR;
    const bool inBuildTree =
        std::mismatch(buildDir.begin(), buildDir.end(), exeDir.begin(), exeDir.end()).first ==
        buildDir.end();
    if (inBuildTree) candidates.push_back(buildDir / file);
#endif
    return candidates;
}

struct Loaded {
    void* entry = nullptr;
    std::string failure;
};

Loaded Load(const Module& module) {
    Loaded loaded;
    std::string tried;
    for (const fs::path& candidate : Candidates(module.file)) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) {
            tried += (tried.empty() ? "" : ", ") + candidate.lexically_normal().string();
            continue;
        }
        void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.failure =
                std::string("the ") + module.kind + " module cannot be loaded: " + ::dlerror();
            return loaded;
        }
        loaded.entry = ::dlsym(handle, module.entry);
        if (!loaded.entry)
            loaded.failure = candidate.string() + " is not tovel's " + module.kind + " module";
        return loaded;
    }
    loaded.failure = std::string("the ") + module.kind + " module " + module.file +
                     " is not installed (looked for " + tried + ")";
    return loaded;
}

}  // namespace

std::vector<fs::path> ModuleFolders() {
    std::vector<fs::path> folders;
    for (const fs::path& candidate : Candidates("tovel-.so"))
        folders.push_back(candidate.parent_path());
    return folders;
}

void* LoadEntry(const Module& module, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, Loaded> modules;
    const std::lock_guard lock(mutex);
    auto found = modules.find(module.file);
    if (found == modules.end()) found = modules.emplace(module.file, Load(module)).first;
    error = found->second.failure;
    return found->second.entry;
}

}  // namespace platform
