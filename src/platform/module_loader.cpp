// Finds, loads and keeps the program's modules (module_loader.h).
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/module_file.h"
#include "platform/module_version.h"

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

// The folders the module may be in, most specific first.
std::vector<fs::path> Places() {
    const fs::path exeDir = ExecutableDirectory();
    std::vector<fs::path> places;
    if (!exeDir.empty()) places.push_back(exeDir);
#ifdef TOVEL_BUILD_DIR
    // Only a program of the build tree itself (a test, a benchmark) looks there, before an
    // installation of another build.
    const fs::path buildDir = TOVEL_BUILD_DIR;
    const bool inBuildTree =
        std::mismatch(buildDir.begin(), buildDir.end(), exeDir.begin(), exeDir.end()).first ==
        buildDir.end();
    if (inBuildTree && buildDir != exeDir) places.push_back(buildDir);
#endif
    places.push_back(TOVEL_INSTALLED_MODULE_DIR);
    return places;
}

// The dynamic loader's reason, without the descriptor's name it begins with, and naming the
// module's file where it names the descriptor again.
std::string LoaderReason(const std::string& descriptorPath, const std::string& path) {
    std::string reason = ::dlerror();
    const std::string prefix = descriptorPath + ": ";
    if (reason.starts_with(prefix)) reason.erase(0, prefix.size());
    for (std::size_t at = reason.find(descriptorPath); at != std::string::npos;
         at = reason.find(descriptorPath, at + path.size()))
        reason.replace(at, descriptorPath.size(), path);
    return reason;
}

std::string Described(const ModuleVersion& version) {
    const std::string project(version.project, ::strnlen(version.project, sizeof version.project));
    return "tovel " + project + " (module interface " + std::to_string(version.interfaceRevision) +
           ")";
}

bool IsOwnVersion(const ModuleVersion& version) {
    return std::strncmp(version.project, kModuleVersion.project, sizeof version.project) == 0 &&
           version.interfaceRevision == kModuleVersion.interfaceRevision;
}

struct Loaded {
    void* entry = nullptr;
    std::string failure;
};

Loaded Failed(std::string failure) {
    Loaded failed;
    failed.failure = std::move(failure);
    return failed;
}

Loaded Opened(const Module& module, const std::string& path, int descriptor) {
    const std::string named = std::string("the ") + module.kind + " module " + path;
    // Loaded through its descriptor, so that the file loaded is the file checked. The
    // descriptor stays open while the module is loaded: the dynamic loader knows a module
    // by the name it was opened by, which a reused descriptor would give another module.
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(descriptor);
    void* handle = ::dlopen(descriptorPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ::close(descriptor);
        return Failed(named + " cannot be loaded: " + LoaderReason(descriptorPath, path));
    }
    // Its version before any call into it (only its static constructors have run).
    const auto* version = static_cast<const ModuleVersion*>(::dlsym(handle, kModuleVersionSymbol));
    Loaded loaded;
    if (!version)
        loaded.failure =
            path + " is not tovel's " + module.kind + " module (it carries no module version)";
    else if (!IsOwnVersion(*version))
        loaded.failure = named + " is of " + Described(*version) + ", the program of " +
                         Described(kModuleVersion);
    else if (!(loaded.entry = ::dlsym(handle, module.entry)))
        loaded.failure = path + " is not tovel's " + module.kind + " module";
    if (loaded.entry) return loaded;
    ::dlclose(handle);
    ::close(descriptor);
    return loaded;
}

Loaded Load(const Module& module) {
    std::string tried;
    for (const fs::path& place : Places()) {
        const ModuleFile file = OpenTrustedModuleFile(place, module.file);
        switch (file.state) {
            case ModuleFile::State::kAbsent:
                tried +=
                    (tried.empty() ? "" : ", ") + (place / module.file).lexically_normal().string();
                continue;
            case ModuleFile::State::kRefused:
                return Failed(std::string("the ") + module.kind + " module " + module.file +
                              " is refused: " + file.refusal);
            case ModuleFile::State::kOpen:
                return Opened(module, file.path, file.descriptor);
        }
    }
    return Failed(std::string("the ") + module.kind + " module " + module.file +
                  " is not installed (looked for " + tried + ")");
}

}  // namespace

std::vector<fs::path> ModuleFolders() {
    return Places();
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
