// MediaWriter::Open in the program: finds FFmpeg's writer, the module tovel-media.so, loads
// it on the first recording and hands the work to it. The module is looked for only in
// places as trusted as the program itself: beside it (the build tree, an unpacked copy),
// in the library folder of its installation, and in the build tree for the build's own
// tests and benchmarks.
#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "outputs/media_writer.h"

#ifndef TOVEL_MEDIA_MODULE
#define TOVEL_MEDIA_MODULE "tovel-media.so"
#endif
#ifndef TOVEL_MODULE_LIBDIR
#define TOVEL_MODULE_LIBDIR "lib/tovel"
#endif
#ifndef TOVEL_INSTALLED_MODULE_DIR
#define TOVEL_INSTALLED_MODULE_DIR "/usr/local/lib/tovel"
#endif

namespace outputs {
namespace {

namespace fs = std::filesystem;

fs::path ExecutableDirectory() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

// Where the module may be, most specific first.
std::vector<fs::path> ModuleCandidates() {
    const fs::path exeDir = ExecutableDirectory();
    std::vector<fs::path> candidates;
    if (!exeDir.empty()) {
        candidates.push_back(exeDir / TOVEL_MEDIA_MODULE);
        candidates.push_back(exeDir / ".." / TOVEL_MODULE_LIBDIR / TOVEL_MEDIA_MODULE);
    }
    candidates.push_back(fs::path(TOVEL_INSTALLED_MODULE_DIR) / TOVEL_MEDIA_MODULE);
#ifdef TOVEL_BUILD_DIR
    // Only a program of the build tree itself (a test, a benchmark) looks there.
    const fs::path buildDir = TOVEL_BUILD_DIR;
    const bool inBuildTree =
        std::mismatch(buildDir.begin(), buildDir.end(), exeDir.begin(), exeDir.end()).first ==
        buildDir.end();
    if (inBuildTree) candidates.push_back(buildDir / TOVEL_MEDIA_MODULE);
#endif
    return candidates;
}

// The module's entry, loaded once; nullptr with the reason in error where it cannot be.
OpenMediaWriterFunction* LoadModule(std::string& error) {
    static OpenMediaWriterFunction* entry = nullptr;
    static std::string failure;
    if (entry || !failure.empty()) {
        error = failure;
        return entry;
    }
    std::string tried;
    for (const fs::path& candidate : ModuleCandidates()) {
        std::error_code ec;
        if (!fs::is_regular_file(candidate, ec)) {
            tried += (tried.empty() ? "" : ", ") + candidate.lexically_normal().string();
            continue;
        }
        // The module stays loaded until the program ends: its writers live that long.
        void* module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            failure = std::string("recording needs FFmpeg's libraries: ") + ::dlerror();
            break;
        }
        entry = reinterpret_cast<OpenMediaWriterFunction*>(::dlsym(module, kOpenMediaWriterSymbol));
        if (!entry) failure = candidate.string() + " is not tovel's media module";
        break;
    }
    if (!entry && failure.empty())
        failure = "recording needs the media module " + std::string(TOVEL_MEDIA_MODULE) +
                  ", which is not installed (looked for " + tried + ")";
    error = failure;
    return entry;
}

}  // namespace

std::unique_ptr<MediaWriter> MediaWriter::Open(const MediaSettings& settings, std::string& error) {
    OpenMediaWriterFunction* open = LoadModule(error);
    if (!open) {
        error = "cannot record to '" + settings.path.string() + "': " + error;
        return nullptr;
    }
    return std::unique_ptr<MediaWriter>(open(settings, error));
}

}  // namespace outputs
