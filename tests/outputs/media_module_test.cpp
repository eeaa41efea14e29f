// FFmpeg as a module loaded on demand: the plain program does not link it, plays without
// it, and a recording asked for where the module is missing is refused with its reason
// before anything is written.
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

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MediaModule, PlainProgramLinksNoFfmpegLibrary) {
    const CommandResult ldd = RunCommand("ldd '" + std::string(TOVEL_BINARY) + "'");
    const std::string& listing = ldd.output;
    ASSERT_EQ(ldd.code, 0) << listing;
    for (const char* library : {"libavformat", "libavcodec", "libavutil", "libswscale"})
        EXPECT_EQ(listing.find(library), std::string::npos) << library << " in\n" << listing;
}

TEST(MediaModule, CopyWithoutTheModulePlaysButRefusesToRecord) {
    if (fs::exists(fs::path(TOVEL_INSTALLED_MODULE_DIR) / "tovel-media.so"))
        GTEST_SKIP() << "tovel is installed on this machine: its module would be found";
    struct Case {
        const char* fault;
        std::vector<std::string> arguments;
        int code;
        const char* says;  // on standard error; empty: nothing is said
    };
    const std::vector<Case> cases = {
        {"a plain run needs FFmpeg", {"--headless", "--data", DataDirectory()}, pc::kExitOk, ""},
        {"a missing module is not said or leaves files",
         {"--headless", "--data", DataDirectory(), "--record-opl", "a.vgm", "--record", "a.mkv"},
         pc::kExitCannotRecord,
         "cannot record to 'a.mkv': recording needs the media module tovel-media.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDirectory dir;  // outside the build tree, where the module is not
        fs::copy_file(TOVEL_BINARY, dir.path() / "tovel");
        fs::create_directory(dir.path() / "run");
        ChildProcess::Setup setup;
        setup.args = {(dir.path() / "tovel").string()};
        setup.args.insert(setup.args.end(), c.arguments.begin(), c.arguments.end());
        setup.directory = dir.path() / "run";
        setup.errors = dir.path() / "errors";
        ChildProcess tovel(setup);
        EXPECT_EQ(tovel.Wait(60s), c.code);
        const std::string errors = ReadFile(setup.errors);
        if (*c.says)
            EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
        EXPECT_TRUE(fs::is_empty(dir.path() / "run"));
    }
}

}  // namespace
}  // namespace tovel::test
