// The program's modules, loaded on demand: the plain program links neither FFmpeg nor SDL
// nor the chip's emulator, a copy of it without a module still runs whatever does not need
// that module, and what does is refused with its reason before anything is written (or, for
// the window's sound, plays without it). A file in a place the program does not trust (its
// working directory) is never loaded as a module.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "harness/command.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "machine/program_end.h"
#include "platform/module_version.h"
#include "platform/program_copy.h"

namespace tovel::test {
namespace {

namespace fs = std::filesystem;

TEST(Modules, PlainProgramLinksNeitherFfmpegNorSdlNorTheChip) {
    const CommandResult ldd = RunCommand("ldd '" + std::string(TOVEL_BINARY) + "'");
    const std::string& listing = ldd.output;
    ASSERT_EQ(ldd.code, 0) << listing;
    for (const char* library : {"libavformat", "libavcodec", "libavutil", "libswscale",
                                "libswresample", "libSDL2", "libX11", "libz.so", "libadplug"})
        EXPECT_EQ(listing.find(library), std::string::npos) << library << " in\n" << listing;
}

TEST(Modules, CopyWithoutAModuleRunsWhatDoesNotNeedIt) {
    for (const char* file : {kMediaModule, kWindowModule, kChipModule})
        if (fs::exists(fs::path(TOVEL_INSTALLED_MODULE_DIR) / file))
            GTEST_SKIP() << "tovel is installed on this machine: its modules would be found";
    struct Case {
        const char* fault;
        std::vector<std::string> beside;  // the modules copied beside the program
        std::vector<std::string> arguments;
        int code;
        const char* says = "";      // its one line on standard error; empty: nothing is said
        const char* leaves = "";    // the one file left in the working directory
        const char* planted = "";   // a module of that name planted in the working directory
        const char* replaced = "";  // the window module's place holds this foreign library
        std::vector<std::pair<std::string, std::string>> env = {};  // besides DISPLAY
    };
    const std::string data = DataDirectory();
    const std::vector<Case> cases = {
        {"a plain run needs a module", {}, {"--headless", "--data", data}, pc::kExitOk},
        {"a missing media module is not said or leaves files",
         {kWindowModule},
         {"--headless", "--data", data, "--record-opl", "a.vgm", "--record", "a.mkv"},
         pc::kExitCannotRecord,
         "tovel: cannot record to 'a.mkv': the media module tovel-media.so is not installed"},
        {"a recording needs the window",
         {kMediaModule, kChipModule},
         {"--headless", "--data", data, "--to", "1", "--record", "a.mkv"},
         pc::kExitOk,
         "tovel: recorded 70 frames",
         "a.mkv"},
        {"a missing window module is not said in one line with the way out",
         {kMediaModule},
         {"--data", data},
         pc::kExitNoDisplay,
         "tovel: cannot open a window: the window module tovel-window.so is not installed "
         "(looked for "},
        {"a missing chip module is not said or leaves files",
         {kMediaModule, kWindowModule},
         {"--headless", "--data", data, "--record", "a.mkv"},
         pc::kExitCannotRecord,
         "tovel: cannot record to 'a.mkv': the chip module tovel-chip.so is not installed"},
        {"a recording without sound needs the chip",
         {},
         {"--headless", "--data", data, "--to", "1", "--record", "a.gif"},
         pc::kExitOk,
         "tovel: recorded",
         "a.gif"},
        {"a missing chip keeps the window from playing",
         {kWindowModule},
         {"--data", data, "--break-at", "0.1", "--exit-at-end"},
         pc::kExitCtrlBreak,
         "tovel: no sound (the chip module tovel-chip.so is not installed",
         "",
         "",
         "",
         // What SDL's system libraries allocate is not ours to free (scripts/test runs the
         // window's tests without the leak check alike).
         {{"SDL_VIDEODRIVER", "dummy"},
          {"SDL_AUDIODRIVER", "dummy"},
          {"ASAN_OPTIONS", "detect_leaks=0"}}},
        {"a module is loaded from the working directory",
         {},
         {"--data", data},
         pc::kExitNoDisplay,
         "the window module tovel-window.so is not installed",
         "",
         kWindowModule},
        {"a library in the module's place is called without its entry",
         {},
         {"--data", data},
         pc::kExitNoDisplay,
         "tovel-window.so is not tovel's window module",
         "",
         "",
         kMediaModule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory dir;  // outside the build tree, where the modules are not looked for
        CopyProgram(dir.path(), c.beside);
        if (*c.replaced) CopyExecutable(BuiltModule(c.replaced), dir.path() / kWindowModule);
        const fs::path run = dir.path() / "run";
        MakeFolder(run);
        if (*c.planted) fs::copy_file(BuiltModule(c.planted), run / c.planted);
        const CopyRun tovel = RunCopy(dir.path() / "tovel", c.arguments, run, c.env);
        EXPECT_EQ(tovel.code, c.code);
        const std::string& errors = tovel.errors;
        if (*c.says) {
            EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
            EXPECT_EQ(Lines(errors), 1u) << errors;
        } else {
            EXPECT_EQ(errors, "");
        }
        if (*c.planted) fs::remove(run / c.planted);
        if (*c.leaves) {
            EXPECT_GT(fs::file_size(run / c.leaves), 0u);
            fs::remove(run / c.leaves);
        }
        EXPECT_TRUE(fs::is_empty(run));
    }
}

// The module's version as another build's: the bytes of the program's own version in it
// changed.
void ChangeVersion(const fs::path& module, void (*change)(platform::ModuleVersion& version)) {
    platform::ModuleVersion other = platform::kModuleVersion;
    change(other);
    const std::string own(reinterpret_cast<const char*>(&platform::kModuleVersion),
                          sizeof platform::kModuleVersion);
    const std::string changed(reinterpret_cast<const char*>(&other), sizeof other);
    std::string bytes = ReadFile(module);
    int found = 0;
    for (std::size_t at = bytes.find(own); at != std::string::npos; at = bytes.find(own, at)) {
        bytes.replace(at, own.size(), changed);
        ++found;
    }
    ASSERT_GT(found, 0) << module << " holds no version";
    std::ofstream(module, std::ios::binary | std::ios::trunc) << bytes;
}

void NextProjectVersion(platform::ModuleVersion& version) {
    for (char& c : version.project)
        if (c >= '0' && c <= '9') c = c == '9' ? '0' : static_cast<char>(c + 1);
}

void NextInterfaceRevision(platform::ModuleVersion& version) {
    ++version.interfaceRevision;
}

// A folder of the build tree, removed with the object: a copy there is one of the build's
// own programs, which looks for its modules in the build tree too.
class BuildTreeFolder {
  public:
    BuildTreeFolder()
        : path_(fs::path(TOVEL_BINARY).parent_path() /
                ("module-places-" + std::to_string(::getpid()))) {}
    ~BuildTreeFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string Replaced(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), value);
    return text;
}

TEST(Modules, FirstFoundInTheProgramsPlacesOfItsOwnVersion) {
    for (const char* file : {kMediaModule, kWindowModule, kChipModule})
        if (fs::exists(fs::path(TOVEL_INSTALLED_MODULE_DIR) / file))
            GTEST_SKIP() << "tovel is installed on this machine: its modules would be found";
    // The copy is <base>/bin/tovel, <base> a temporary folder or one in the build tree.
    struct Case {
        const char* fault;
        bool inBuildTree;
        std::vector<std::string> beside;  // the modules copied beside the program
        const char* changed;              // of these, the one whose version is another build's
        void (*change)(platform::ModuleVersion& version);
        std::vector<std::string> arguments;
        int code;
        const char* says;           // the line's beginning; {bin} is the program's folder
        bool plantedInLib = false;  // every module in <base>/lib/tovel and the install's
        const char* leaves = "";    // the one file left in the working directory
    };
    const std::string data = DataDirectory();
    const std::vector<std::string> record = {"--headless", "--data", data, "--record", "a.mkv"};
    const std::vector<std::string> all = {kMediaModule, kWindowModule, kChipModule};
    const std::vector<Case> cases = {
        {"a module of another version is called", false, all, kMediaModule, NextProjectVersion,
         record, pc::kExitCannotRecord,
         "tovel: cannot record to 'a.mkv': the media module {bin}/tovel-media.so is of tovel "},
        {"a module of another interface revision of the same version is called",
         false,
         all,
         kWindowModule,
         NextInterfaceRevision,
         {"--data", data},
         pc::kExitNoDisplay,
         "tovel: cannot open a window: the window module {bin}/tovel-window.so is of tovel "},
        {"a chip module of another version is called", false, all, kChipModule, NextProjectVersion,
         record, pc::kExitCannotRecord,
         "tovel: cannot record to 'a.mkv': the chip module {bin}/tovel-chip.so is of tovel "},
        {"a module is looked for in lib/tovel in the folder above the program's, which anyone "
         "may have made (or the places are looked in another order)",
         false,
         {},
         "",
         nullptr,
         record,
         pc::kExitCannotRecord,
         "tovel: cannot record to 'a.mkv': the media module tovel-media.so is not installed "
         "(looked for {bin}/tovel-media.so, {installed}/tovel-media.so)\n",
         true},
        {"a build tree's program takes the build tree's module before the one beside it, or "
         "passes over a module it refuses to another",
         true, all, kMediaModule, NextProjectVersion, record, pc::kExitCannotRecord,
         "tovel: cannot record to 'a.mkv': the media module {bin}/tovel-media.so is of tovel "},
        {"a build tree's program does not find the build's own modules",
         true,
         {},
         "",
         nullptr,
         {"--headless", "--data", data, "--to", "1", "--record", "a.mkv"},
         pc::kExitOk,
         "tovel: recorded 70 frames",
         false,
         "a.mkv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory temporary;
        const BuildTreeFolder buildTree;
        const fs::path base = c.inBuildTree ? buildTree.path() : temporary.path();
        MakeFolder(base);
        CopyProgram(base / "bin", c.beside);
        if (c.change) ChangeVersion(base / "bin" / c.changed, c.change);
        if (c.plantedInLib)
            for (const fs::path& lib : {fs::path("lib/tovel"), fs::path(TOVEL_MODULE_DIR)})
                for (const std::string& module : all) {
                    MakeFolder(base / lib);
                    CopyExecutable(BuiltModule(module.c_str()), base / lib / module);
                }
        const fs::path run = temporary.path() / "run";
        const CopyRun tovel = RunCopy(base / "bin" / "tovel", c.arguments, run);
        EXPECT_EQ(tovel.code, c.code);
        const std::string says =
            Replaced(Replaced(c.says, "{bin}", fs::canonical(base / "bin").string()), "{installed}",
                     TOVEL_INSTALLED_MODULE_DIR);
        ExpectSaidAndLeft(tovel, says, run, c.leaves);
    }
}

}  // namespace
}  // namespace tovel::test
