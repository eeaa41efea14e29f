// The data-folder search: the first folder that holds all six files, in the order the
// documents give (docs/installing.md), whatever strays lie in the others.
#include <gtest/gtest.h>

#include <fstream>

#include "app/data_directory.h"
#include "harness/pcx_fixture.h"
#include "intro/data_files.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Creates the folder with the first so many names of kDataFiles, one byte in each, so a lower
// count makes an incomplete folder.
void PutData(const fs::path& dir, std::size_t files = tovel::kDataFiles.size()) {
    fs::create_directories(dir);
    for (std::size_t i = 0; i < files; ++i) std::ofstream(dir / tovel::kDataFiles[i]) << "x";
}

TEST(DataDirectory, TheFirstFolderWithAllSixFilesIsTaken) {
    struct Case {
        // Says what went wrong, for the failure message.
        const char* fault;
        std::vector<std::pair<std::string, std::size_t>> folders;  // relative, files in it
        std::optional<std::string> given;
        // Relative to the case's root, except that a given folder is expected back as it was
        // written.
        std::string found;
    };
    // Rows with several complete folders test the order; rows with 1 or 5 files test that an
    // incomplete folder is passed over. The last row has no complete folder and expects the
    // current directory.
    const Case cases[] = {
        {"--data not taken as given", {{"cwd", 6}}, "elsewhere", "elsewhere"},
        {"the current directory not first", {{"cwd", 6}, {"bin/data", 6}}, {}, "cwd"},
        {"a stray data file makes the current directory the data folder",
         {{"cwd", 1}, {"prefix/share/tovel", 6}},
         {},
         "prefix/bin/../share/tovel"},
        {"the build tree's data beside the program not found", {{"bin/data", 6}}, {}, "bin/data"},
        {"the installed data beside the program (../share/tovel) not found",
         {{"prefix/share/tovel", 6}, {"installed", 6}},
         {},
         "prefix/bin/../share/tovel"},
        {"the installed data directory not found", {{"installed", 6}}, {}, "installed"},
        {"a folder with five of the six taken", {{"installed", 5}}, {}, "cwd"},
    };
    for (const Case& c : cases) {
        // A fresh root for each case, so that no folder from one case can answer the next.
        tovel::test::TempDirectory root;
        // prefix/bin is needed even though it stays empty: the path prefix/bin/../share/tovel
        // resolves only through a folder that exists.
        for (const char* folder : {"cwd", "bin", "prefix/bin"})
            fs::create_directories(root.path() / folder);
        for (const auto& [folder, files] : c.folders) PutData(root.path() / folder, files);
        // The program in bin/ of the build tree, or in prefix/bin/ of an installation.
        const bool installed = fs::exists(root.path() / "prefix/share");
        const DataPlaces places{root.path() / "cwd",
                                root.path() / (installed ? "prefix/bin" : "bin"),
                                root.path() / "installed"};
        const fs::path found = FindDataDirectory(c.given, places, tovel::kDataFiles);
        // Paths compare by their spelling, so the expected one keeps its dots. The given folder,
        // elsewhere, is never created and must still come back.
        const fs::path expected = c.given ? fs::path(c.found) : root.path() / c.found;
        EXPECT_EQ(found, expected) << c.fault;
    }
}

}  // namespace
}  // namespace app
