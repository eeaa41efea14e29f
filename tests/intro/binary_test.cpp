// The tovel executable itself: exit codes and Ctrl-Break of a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "harness/command.h"
#include "harness/test_machine.h"
#include "machine/program_end.h"

namespace tovel {
namespace {

// Runs the built executable through the shell and judges it from outside, by exit code and printed
// text. RunTovel puts the binary's path before the arguments, and RunCommand merges standard error
// into the output, so diagnostics and normal text are searched together.
test::CommandResult RunTovel(const std::string& arguments) {
    return test::RunCommand(std::string(TOVEL_BINARY) + " " + arguments);
}

const std::string kData = std::string("--data ") + test::DataDirectory();

TEST(Binary, ExitCodesOfItsRuns) {
    struct Case {
        const char* fault;
        std::string arguments;
        int code;
        const char* says;
    };
    // Codes 2 and 3 tell two failures apart: "/" exists but lacks the picture, while the other
    // directory does not exist at all. Both name the same file, so the number in the message
    // matters.
    const std::vector<Case> cases = {
        {"a whole headless run, piped: the closing text on a line of its own",
         "--headless " + kData, 0, "Loading....................\n"},
        {"a break in the loading dots", "--headless --break-at 0.5 " + kData, 255, "^C\n"},
        {"a break during the scenes, acted on by the scroller", "--headless --break-at 20 " + kData,
         255, "^C\n"},
        {"a break after the scroller, acted on by the closing text",
         "--headless --break-at 100 " + kData, 255, "^C\n"},
        {"a missing picture", "--headless --data /", 2, "Runtime error 2: open kzo-mupt.005"},
        {"a missing data directory", "--headless --data /nonexistent-tovel-data", 3,
         "Runtime error 3: open kzo-mupt.005"},
        {"a value after = not taken",
         std::string("--headless --break-at=0.5 --data=") + test::DataDirectory(), 255, "^C\n"},
        {"an unknown option", "--bogus", 64, "tovel: unknown option '--bogus'"},
        {"a malformed value", "--headless --hold-key 3", 64, "bad value for --hold-key: '3'"},
        {"the second of two values silently wins", "--headless --break-at 1 --break-at 2", 64,
         "--break-at given twice"},
        {"a recording scale without a recording", "--headless --record-scale 2", 64,
         "--record-scale needs --record"},
    };
    for (const Case& c : cases) {
        const test::CommandResult r = RunTovel(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.fault << "\n" << r.output;
        // A usage error must be a single line, which is checked by counting newlines; other runs
        // may print more.
        if (c.code == pc::kExitUsage) {
            EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1)
                << c.fault << " in one line";
        }
        // The expected text may stand anywhere in the output, so a case names just the part that
        // matters.
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.fault << "\n" << r.output;
    }
}

// Standard output a pipe, as a terminal's scrollback or a log file: a mode set, into the
// pictures as back to text, starts a new line, so that what ends the run during the
// pictures is told on a line of its own and not after the loading dots.
TEST(Binary, WhatEndsARunInThePicturesIsOnALineOfItsOwn) {
    const std::string kLoadingLine = "Loading" + std::string(20, '.');
    struct Case {
        const char* fault;
        std::string arguments;
        std::string loadingLine;  // the second line
        std::string then;         // all that follows it
    };
    const std::vector<Case> cases = {
        {"a break in the pictures is told on the loading line", "--headless --break-at 20 " + kData,
         kLoadingLine, "^C\n"},
        {"a missing picture's error is told on the loading line", "--headless --data /",
         kLoadingLine, "Runtime error 2: open kzo-mupt.005: file not found\n"},
        {"a break in the loading dots is not told where it came",
         "--headless --break-at 0.5 " + kData, "Loading.....^C", ""},
    };
    for (const Case& c : cases) {
        const test::CommandResult r = RunTovel(c.arguments);
        const std::size_t banner = r.output.find('\n');
        ASSERT_NE(banner, std::string::npos) << c.fault << "\n" << r.output;
        const std::size_t loading = r.output.find('\n', banner + 1);
        ASSERT_NE(loading, std::string::npos) << c.fault << "\n" << r.output;
        EXPECT_EQ(r.output.substr(banner + 1, loading - banner - 1), c.loadingLine)
            << c.fault << "\n"
            << r.output;
        EXPECT_EQ(r.output.substr(loading + 1), c.then) << c.fault << "\n" << r.output;
    }
}

TEST(Binary, BreakInTheScenesEndsAtTheScrollersFirstDrain) {
    // These are the arguments of the break during the scenes in the table above. That case checks
    // the code and the ^C; this one checks that the closing text was never reached.
    const test::CommandResult r = RunTovel("--headless --break-at 20 " + kData);
    EXPECT_EQ(r.output.find("We're going"), std::string::npos) << "no closing text";
}

}  // namespace
}  // namespace tovel
