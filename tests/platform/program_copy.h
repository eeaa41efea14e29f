// A copy of the program, with the modules asked for beside it, run from an empty working
// directory of its own: how the tests see where the program looks for its modules and
// which it refuses.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/child_process.h"

namespace tovel::test {

inline constexpr const char* kMediaModule = "tovel-media.so";
inline constexpr const char* kWindowModule = "tovel-window.so";
inline constexpr const char* kChipModule = "tovel-chip.so";
// What the build makes, whatever the umask of whoever runs the tests: modules are loaded
// only from folders and files that no one but their owner may write.
inline constexpr std::filesystem::perms kOwnerWritable = std::filesystem::perms(0755);

inline std::filesystem::path BuiltModule(const char* file) {
    return std::filesystem::path(TOVEL_BINARY).parent_path() / file;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Makes the folder and every missing one above it, writable by their owner alone.
inline void MakeFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, kOwnerWritable);
}

inline void CopyExecutable(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(to, kOwnerWritable);
}

// The program copied into folder, with these built modules beside it.
inline void CopyProgram(const std::filesystem::path& folder,
                        const std::vector<std::string>& modules) {
    MakeFolder(folder);
    CopyExecutable(TOVEL_BINARY, folder / "tovel");
    for (const std::string& module : modules)
        CopyExecutable(BuiltModule(module.c_str()), folder / module);
}

struct CopyRun {
    std::optional<int> code;  // -signal where a signal ended it
    std::string errors;       // its standard error
};

// Runs the program at `program` in the folder `run` (made, and left to the caller).
inline CopyRun RunCopy(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments, const std::filesystem::path& run,
                       std::vector<std::pair<std::string, std::string>> env = {},
                       std::optional<uid_t> user = std::nullopt) {
    using namespace std::chrono_literals;
    MakeFolder(run);
    const std::filesystem::path errors = run.parent_path() / (run.filename().string() + ".errors");
    ChildProcess::Setup setup;
    setup.args = {program.string()};
    setup.args.insert(setup.args.end(), arguments.begin(), arguments.end());
    setup.env = std::move(env);
    setup.env.emplace_back("DISPLAY", ":4711");  // a module is refused before the display is
    setup.directory = run;
    setup.errors = errors;
    setup.user = user;
    ChildProcess tovel(setup);
    CopyRun result{.code = tovel.Wait(60s), .errors = ReadFile(errors)};
    std::filesystem::remove(errors);
    return result;
}

inline std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The run said one line, beginning so, and left nothing in its working directory but the
// file `leaves` (where not empty), which it removes.
inline void ExpectSaidAndLeft(const CopyRun& ran, const std::string& beginning,
                              const std::filesystem::path& run, const char* leaves) {
    EXPECT_EQ(ran.errors.find(beginning), 0u) << ran.errors;
    EXPECT_EQ(Lines(ran.errors), 1u) << ran.errors;
    if (*leaves) {
        EXPECT_GT(std::filesystem::file_size(run / leaves), 0u);
        std::filesystem::remove(run / leaves);
    }
    EXPECT_TRUE(std::filesystem::is_empty(run));
}

}  // namespace tovel::test
