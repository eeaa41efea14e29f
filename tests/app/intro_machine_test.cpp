// The one run path of every entry: how a run ends, in exit code and error line, and that
// the machine is powered off whatever the end.
#include "app/intro_machine.h"

#include <gtest/gtest.h>

#include "harness/test_machine.h"
#include "machine/pc.h"

namespace app {
namespace {

constexpr std::uint8_t kScanBreak = 0x46;

// An output that hears the power-off and, when asked to, cannot complete its file.
struct PowerOffLog : pc::MachineObserver {
    explicit PowerOffLog(bool fails) : fails(fails) {}
    void OnPowerOff(pc::Nanos /*time*/) override {
        poweredOff = true;
        if (fails) throw pc::ProgramEnd{pc::kExitCannotRecord, {}};
    }
    bool fails;
    bool poweredOff = false;
};

TEST(RunProgram, TellsHowTheRunEndedAndPowersOff) {
    struct Case {
        const char* fault;
        std::function<void()> program;
        bool outputFails;
        RunEnding how;
        int code;
        std::string errorLine;
    };
    const auto breakAtTheNextKeyLook = [] {
        pc::Machine::Current().PressCtrlBreak(kScanBreak);
        pc::KeyPressed();
    };
    const auto heapOverflow = [] { pc::RunError(pc::kRunErrorHeapOverflow, "heap overflow"); };
    const std::vector<Case> cases = {
        {"a program that returns is reported as a failure", [] {}, false, RunEnding::kCompleted,
         pc::kExitOk, ""},
        {"a run-time error loses its code or its line", heapOverflow, false,
         RunEnding::kRuntimeError, pc::kRunErrorHeapOverflow, "Runtime error 203: heap overflow"},
        {"Ctrl-Break is taken for an error", breakAtTheNextKeyLook, false, RunEnding::kBreak,
         pc::kExitCtrlBreak, ""},
        {"a host that cannot go on is taken for a break or an error",
         [] {
             throw pc::ProgramEnd{pc::kExitNoDisplay, {}};
         },
         false, RunEnding::kHostFailed, pc::kExitNoDisplay, ""},
        {"an output left incomplete still exits 0", [] {}, true, RunEnding::kOutputFailed,
         pc::kExitCannotRecord, ""},
        {"an output failing after a run-time error hides the error's line", heapOverflow, true,
         RunEnding::kOutputFailed, pc::kExitCannotRecord, "Runtime error 203: heap overflow"},
    };
    for (const Case& c : cases) {
        tovel::test::TestMachine tm;
        PowerOffLog output(c.outputFails);
        tm.machine.AddObserver(&output);
        const RunEnd end = RunProgram(tm.machine, c.program);
        EXPECT_EQ(end.how, c.how) << c.fault;
        EXPECT_EQ(end.code, c.code) << c.fault;
        EXPECT_EQ(end.errorLine, c.errorLine) << c.fault;
        EXPECT_TRUE(output.poweredOff) << c.fault << ": the outputs never complete their files";
    }
}

// Catches the intro's settings replacing the caller's own, or a scroll speed not applied.
TEST(ForTheIntro, SetsTheScrollersKeyboardReadTimeAndKeepsTheRest) {
    const pc::Nanos frame = pc::VsyncStart(1) - pc::VsyncStart(0);
    const pc::MachineConfig config = ForTheIntro({.dataDirectory = "d", .heapBytes = 100}, 4);
    EXPECT_EQ(config.keyboardReadTime, frame / 4);
    EXPECT_EQ(config.dataDirectory, "d");
    EXPECT_EQ(config.heapBytes, 100u);
    EXPECT_EQ(ForTheIntro({}).keyboardReadTime, frame / tovel::kScrollerStepsPerFrame);
}

}  // namespace
}  // namespace app
