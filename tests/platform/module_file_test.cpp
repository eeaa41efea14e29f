// A module is loaded only from a place no one but root and the user running the program
// could have written, and only when whole: otherwise the run is refused in one line naming
// the file or folder and why, with the code of a missing module, before anything is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "machine/program_end.h"
#include "platform/program_copy.h"

namespace tovel::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kRootUid = 0;
constexpr uid_t kNobodyUid = 65534;
// All the dynamic loader needs of a module's first page is its ELF header and program
// headers; the segments it maps lie beyond.
constexpr std::uintmax_t kPageBytes = 4096;
constexpr fs::perms kWritableByAll = fs::perms(0777);
constexpr fs::perms kWritableByGroup = fs::perms(0775);
constexpr fs::perms kStickyWritableByAll = fs::perms(01777);

void Chown(const fs::path& path, uid_t user) {
    ASSERT_EQ(::lchown(path.c_str(), user, static_cast<gid_t>(-1)), 0) << path;
}

TEST(ModuleFile, OnlyWholeModulesFromPlacesNoOneElseCouldWrite) {
    // The copy's layout: <temporary>/above/bin/tovel, run in <temporary>/run.
    struct Case {
        const char* fault;
        const char* module;  // the module changed beside the copy (all three are there)
        void (*change)(const fs::path& above, const fs::path& module);
        std::vector<std::string> arguments;  // what loads that module
        int code;
        const char* says;    // the line's beginning, then the blamed file or folder
        const char* blames;  // relative to the temporary folder; empty: nothing is refused
        const char* why = "";
        bool needsRoot = false;
        std::optional<uid_t> runAs = std::nullopt;
        const char* leaves = "";  // the one file left in the working directory
    };
    const std::string data = DataDirectory();
    const std::vector<std::string> record = {"--headless", "--data", data, "--record", "a.mkv"};
    const std::vector<std::string> window = {"--data", data};
    const std::vector<std::string> shortRecord = {"--headless", "--data",   data,   "--to",
                                                  "1",          "--record", "a.mkv"};
    const char* recordRefused =
        "tovel: cannot record to 'a.mkv': the media module "
        "tovel-media.so is refused: ";
    const char* chipRefused =
        "tovel: cannot record to 'a.mkv': the chip module "
        "tovel-chip.so is refused: ";
    const char* windowRefused =
        "tovel: cannot open a window: the window module "
        "tovel-window.so is refused: ";
    const char* writable = " is writable by others than its owner";
    const char* strange = " is owned by uid 65534, not by root or the user running tovel";
    const char* truncated = " is truncated: its headers describe ";
    const std::vector<Case> cases = {
        {"a module in a folder anyone may write is loaded", kMediaModule,
         [](const fs::path& above, const fs::path&) {
             fs::permissions(above / "bin", kWritableByAll);
         },
         record, pc::kExitCannotRecord, recordRefused, "above/bin", writable},
        {"a module in a folder its group may write is loaded", kMediaModule,
         [](const fs::path& above, const fs::path&) {
             fs::permissions(above / "bin", kWritableByGroup);
         },
         record, pc::kExitCannotRecord, recordRefused, "above/bin", writable},
        {"a folder above the program's that anyone may write is trusted", kWindowModule,
         [](const fs::path& above, const fs::path&) { fs::permissions(above, kWritableByAll); },
         window, pc::kExitNoDisplay, windowRefused, "above", writable},
        {"a folder above that anyone may write but no one replace what is not theirs (as "
         "/tmp) is distrusted",
         kMediaModule,
         [](const fs::path& above, const fs::path&) {
             fs::permissions(above, kStickyWritableByAll);
         },
         shortRecord, pc::kExitOk, "tovel: recorded 70 frames", "", "", false, std::nullopt,
         "a.mkv"},
        {"a module file others may write is loaded", kChipModule,
         [](const fs::path&, const fs::path& module) {
             fs::permissions(module, fs::perms::others_write, fs::perm_options::add);
         },
         record, pc::kExitCannotRecord, chipRefused, "above/bin/tovel-chip.so", writable},
        {"a symbolic link beside the program is followed to a file elsewhere", kChipModule,
         [](const fs::path&, const fs::path& module) {
             fs::remove(module);
             fs::create_symlink(BuiltModule(kChipModule), module);
         },
         record, pc::kExitCannotRecord, chipRefused, "above/bin/tovel-chip.so",
         " is a symbolic link"},
        {"a module cut short inside what the dynamic loader maps ends the program with SIGBUS",
         kMediaModule,
         [](const fs::path&, const fs::path& module) { fs::resize_file(module, kPageBytes); },
         record, pc::kExitCannotRecord, recordRefused, "above/bin/tovel-media.so", truncated},
        {"a chip module cut short ends the program with SIGBUS", kChipModule,
         [](const fs::path&, const fs::path& module) { fs::resize_file(module, kPageBytes); },
         record, pc::kExitCannotRecord, chipRefused, "above/bin/tovel-chip.so", truncated},
        {"a module missing only its last bytes is loaded", kWindowModule,
         [](const fs::path&, const fs::path& module) {
             fs::resize_file(module, fs::file_size(module) - 1);
         },
         window, pc::kExitNoDisplay, windowRefused, "above/bin/tovel-window.so", truncated},
        {"a module owned by another user is loaded by root", kWindowModule,
         [](const fs::path&, const fs::path& module) { Chown(module, kNobodyUid); }, window,
         pc::kExitNoDisplay, windowRefused, "above/bin/tovel-window.so", strange, true},
        {"a program folder owned by another user is trusted by root", kMediaModule,
         [](const fs::path& above, const fs::path&) { Chown(above / "bin", kNobodyUid); }, record,
         pc::kExitCannotRecord, recordRefused, "above/bin", strange, true},
        {"a user's own copy and modules are refused to the user", kMediaModule,
         [](const fs::path& above, const fs::path&) {
             for (const fs::directory_entry& entry : fs::directory_iterator(above / "bin"))
                 Chown(entry.path(), kNobodyUid);
             Chown(above / "bin", kNobodyUid);
             Chown(above.parent_path() / "run", kNobodyUid);
         },
         shortRecord, pc::kExitOk, "tovel: recorded 70 frames", "", "", true, kNobodyUid, "a.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        if (c.needsRoot && ::geteuid() != kRootUid) {
            std::fprintf(stderr, "skipped, needs root: %s\n", c.fault);
            continue;
        }
        TempDirectory dir;
        MakeFolder(dir.path());
        const fs::path above = dir.path() / "above";
        CopyProgram(above / "bin", {kMediaModule, kWindowModule, kChipModule});
        const fs::path run = dir.path() / "run";
        MakeFolder(run);
        c.change(above, above / "bin" / c.module);
        std::vector<std::string> arguments = c.arguments;
        if (c.runAs) {
            // The data where the other user may read it: the build's may lie in a folder only
            // its owner may enter (a checkout in root's home).
            const fs::path reachable = dir.path() / "data";
            MakeFolder(reachable);
            for (const fs::directory_entry& file : fs::directory_iterator(data))
                if (file.is_regular_file())
                    fs::copy_file(file.path(), reachable / file.path().filename());
            std::replace(arguments.begin(), arguments.end(), data, reachable.string());
        }
        const CopyRun tovel = RunCopy(above / "bin" / "tovel", arguments, run, {}, c.runAs);
        EXPECT_EQ(tovel.code, c.code);
        // The folder as the program sees it, whatever links lead to it.
        const fs::path real = fs::canonical(dir.path());
        const std::string line =
            c.says + (*c.blames ? (real / c.blames).string() : std::string()) + c.why;
        ExpectSaidAndLeft(tovel, line, run, c.leaves);
    }
}

}  // namespace
}  // namespace tovel::test
