// The program's modules, loaded on demand: the plain program links neither FFmpeg nor SDL
// nor the chip's emulator, a copy of it without a module still runs whatever does not need
// that module, and what does is refused with its reason before anything is written (or, for
// the window's sound, plays without it). A file in a place the program does not trust (its
// working directory) is never loaded as a module; one beside the program is taken before one
// in the installed layout's folder beside it (../lib/tovel), which is looked in too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/child_process.h"
#include "harness/command.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "machine/program_end.h"

namespace tovel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kMediaModule = "tovel-media.so";
constexpr const char* kWindowModule = "tovel-window.so";
constexpr const char* kChipModule = "tovel-chip.so";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path BuiltModule(const char* file) {
    return fs::path(TOVEL_BINARY).parent_path() / file;
}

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
        // The modules in the installed layout's folder beside the program's (../lib/tovel),
        // and a module's place there that holds a foreign library (the window module).
        std::vector<std::string> inLibrary = {};
        const char* foreignInLibrary = "";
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
        {"the installed layout's folder of modules beside the program's is not looked in",
         {},
         {"--headless", "--data", data, "--to", "1", "--record", "a.mkv"},
         pc::kExitOk,
         "tovel: recorded 70 frames",
         "a.mkv",
         "",
         "",
         {},
         {kMediaModule, kChipModule}},
        {"a module in the installed layout's folder taken before the one beside the program",
         {kMediaModule, kChipModule},
         {"--headless", "--data", data, "--to", "1", "--record", "a.mkv"},
         pc::kExitOk,
         "tovel: recorded 70 frames",
         "a.mkv",
         "",
         "",
         {},
         {},
         kMediaModule},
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
        const fs::path bin = dir.path() / "bin";
        fs::create_directory(bin);
        fs::copy_file(TOVEL_BINARY, bin / "tovel");
        for (const std::string& module : c.beside)
            fs::copy_file(BuiltModule(module.c_str()), bin / module);
        if (*c.replaced) fs::copy_file(BuiltModule(c.replaced), bin / kWindowModule);
        const fs::path library = dir.path() / TOVEL_MODULE_LIBDIR;
        fs::create_directories(library);
        for (const std::string& module : c.inLibrary)
            fs::copy_file(BuiltModule(module.c_str()), library / module);
        if (*c.foreignInLibrary)
            fs::copy_file(BuiltModule(kWindowModule), library / c.foreignInLibrary);
        const fs::path run = dir.path() / "run";
        fs::create_directory(run);
        if (*c.planted) fs::copy_file(BuiltModule(c.planted), run / c.planted);
        ChildProcess::Setup setup;
        setup.args = {(bin / "tovel").string()};
        setup.args.insert(setup.args.end(), c.arguments.begin(), c.arguments.end());
        setup.env = c.env;
        setup.env.emplace_back("DISPLAY", ":4711");  // a module is missing before the display is
        setup.directory = run;
        setup.errors = dir.path() / "errors";
        ChildProcess tovel(setup);
        EXPECT_EQ(tovel.Wait(60s), c.code);
        const std::string errors = ReadFile(setup.errors);
        if (*c.says) {
            EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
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

}  // namespace
}  // namespace tovel::test
