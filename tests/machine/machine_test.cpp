// The machine's own behaviour: time passes only where the program polls, the keyboard,
// random numbers and Ctrl-Break.
#include <gtest/gtest.h>

#include "harness/test_machine.h"
#include "machine/frames.h"

namespace pc {
namespace {

// Each port and clock access is made once and the pixel writes go straight to screen memory, so
// nothing here amounts to polling. A fresh machine starts at 0 and has to be there still at the
// end.
TEST(Machine, TimeStandsStillWhileTheProgramComputes) {
    tovel::test::TestMachine tm;
    SetVideoMode(kModeGraphics);
    for (int i = 0; i < 1000; ++i) Screen()[i] = 1;
    PortOut(kPortDacWriteIndex, 0);
    ReadClock();
    PortIn(kPortInputStatus1);
    EXPECT_EQ(tm.machine.now(), 0) << "single reads must not move time";
}

TEST(Machine, FramesAreShownAtEveryVerticalSyncInBothModes) {
    tovel::test::TestMachine tm;
    tm.machine.AdvanceTo(FromSeconds(1));
    EXPECT_EQ(tm.log.frames().size(), 70u) << "text mode shows frames too";
    SetVideoMode(kModeGraphics);
    tm.machine.AdvanceTo(FromSeconds(2));
    const auto& frames = tm.log.frames();
    // 70 frames come from each second, so the mode set at 1 s neither drops nor doubles one. This
    // is an ASSERT because the loop below would pass on an empty log.
    ASSERT_EQ(frames.size(), 140u);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].number, frames[i - 1].number + 1);
        EXPECT_EQ(frames[i].time, VsyncStart(frames[i].number));
    }
}

// Each change is made between two vertical syncs, so two neighbouring frames differ by that one
// change and their hashes can be compared in pairs.
TEST(Machine, FrameHashSeesPixelsAndColourTable) {
    tovel::test::TestMachine tm;
    SetVideoMode(kModeGraphics);
    // AdvanceTo includes what falls due exactly at its target, so this call logs frame 0 as the
    // baseline and the four calls together give the four frames asserted below.
    tm.machine.AdvanceTo(VsyncStart(0));
    Screen()[5] = 1;
    tm.machine.AdvanceTo(VsyncStart(1));
    PortOut(kPortDacWriteIndex, 1);
    // One data byte sets the red part of colour 1, the colour of the pixel drawn above, to the top
    // of the DAC's six-bit range. The hash has to change without green and blue being written.
    PortOut(kPortDacData, 63);
    tm.machine.AdvanceTo(VsyncStart(2));
    tm.machine.AdvanceTo(VsyncStart(3));
    const auto& f = tm.log.frames();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_NE(f[0].hash, f[1].hash) << "a pixel change";
    EXPECT_NE(f[1].hash, f[2].hash) << "a colour change";
    EXPECT_EQ(f[2].hash, f[3].hash) << "nothing changed";
}

TEST(Machine, KeyboardPortAndQueue) {
    tovel::test::TestMachine tm;
    // What the program writes to the port is read back until a key event puts its own scan code
    // there.
    PortOut(kPortKeyboardData, 0x80);
    EXPECT_EQ(PortIn(kPortKeyboardData), 0x80);
    tm.machine.PressKey(kScanSpace, kAsciiSpace);
    EXPECT_EQ(PortIn(kPortKeyboardData), kScanSpace);
    ASSERT_TRUE(KeyPressed());
    // The scan code is in the high byte and the character in the low byte: 39h and 20h for the
    // space bar give 3920h. Reading takes the key out of the queue, so KeyPressed is false
    // afterwards.
    EXPECT_EQ(ReadKey(), kScanSpace << 8 | kAsciiSpace);
    EXPECT_FALSE(KeyPressed());
    tm.machine.ReleaseKey(kScanSpace);
    EXPECT_EQ(PortIn(kPortKeyboardData), kScanSpace | kScanReleaseBit);
    // Nothing takes these keys, so 20 presses overrun the queue and the count has to stop at its
    // size.
    for (int i = 0; i < 20; ++i) tm.machine.PressKey(kScanSpace, kAsciiSpace);
    EXPECT_EQ(tm.machine.keyboard().Waiting(), Keyboard::kQueueSize) << "a full queue drops keys";
}

TEST(Machine, HeldKeyRepeatsAfterTheTypematicDelay) {
    tovel::test::TestMachine tm;
    // This only schedules events; the press, the repeats and the release happen as AdvanceTo
    // passes their times.
    hosts::ScheduleKeyHold(tm.machine, {FromSeconds(1), FromSeconds(2)});
    tm.machine.AdvanceTo(FromSeconds(1));
    EXPECT_EQ(tm.machine.keyboard().ReadDataPort(), kScanSpace) << "make code at FROM";
    EXPECT_EQ(tm.machine.keyboard().Waiting(), 1u);
    tm.machine.AdvanceTo(FromSeconds(1.49));
    EXPECT_EQ(tm.machine.keyboard().Waiting(), 1u) << "no repeat before 500 ms";
    // One nanosecond short of the release, so that the count holds the first press and its 6
    // repeats, 7 in all, while the key is still down.
    tm.machine.AdvanceTo(FromSeconds(2) - 1);
    // 1.5 s then every 1/10.9 s up to 2 s: 1.5, 1.59, ... 1.96 = 6 repeats.
    EXPECT_EQ(tm.machine.keyboard().Waiting(), 7u);
    tm.machine.AdvanceTo(FromSeconds(2));
    EXPECT_EQ(tm.machine.keyboard().ReadDataPort(), kScanSpace | kScanReleaseBit);
}

// --hold-key T:T: one keystroke, the key let go at once and never repeated.
TEST(Machine, HoldOfNoLengthIsOneKeystrokeAndEndsReleased) {
    tovel::test::TestMachine tm;
    // Press and release fall due at the same instant, so the result rests on the press being run
    // first. The port then shows the release code, the later of the two.
    hosts::ScheduleKeyHold(tm.machine, {FromSeconds(1), FromSeconds(1)});
    tm.machine.AdvanceTo(FromSeconds(1));
    EXPECT_EQ(tm.machine.keyboard().ReadDataPort(), kScanSpace | kScanReleaseBit)
        << "the release before the press: the key stays down";
    // Two more seconds go well past the 500 ms delay, so a repeat left scheduled by mistake would
    // show up in the queue.
    tm.machine.AdvanceTo(FromSeconds(3));
    EXPECT_EQ(tm.machine.keyboard().Waiting(), 1u) << "one keystroke, no repeats";
    EXPECT_EQ(tm.machine.scheduledEvents(), 0u);
}

// At 10.9 repeats a second a day holds more than 900,000 of them. Each repeat therefore has to
// schedule the next one instead of all being queued at the start.
TEST(Machine, DayLongHoldKeepsOnlyItsNextRepeatPending) {
    tovel::test::TestMachine tm;
    constexpr double kDaySeconds = 24 * 60 * 60;
    hosts::ScheduleKeyHold(tm.machine, {FromSeconds(1), FromSeconds(kDaySeconds)});
    EXPECT_LE(tm.machine.scheduledEvents(), 3u) << "press, first repeat, release";
    tm.machine.AdvanceTo(FromSeconds(60));
    EXPECT_LE(tm.machine.scheduledEvents(), 2u) << "the next repeat and the release";
    EXPECT_EQ(tm.machine.keyboard().Waiting(), Keyboard::kQueueSize) << "still repeating";
}

TEST(Machine, RandomIsTheSameOnEveryRunAndZeroStillAdvances) {
    RandomGenerator a, b;
    // Both generators are built without a seed argument, so equal sequences show that the starting
    // seed is fixed.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Next(200), b.Next(200));
    const std::uint32_t before = a.seed();
    // A range of 0 has no valid number and gives 0, but the seed still steps, so the numbers drawn
    // later depend on this call having been made.
    EXPECT_EQ(a.Next(0), 0);
    EXPECT_NE(a.seed(), before);
    for (int i = 0; i < 1000; ++i) EXPECT_LT(a.Next(20), 20);
}

// Catches a shift key or Ctrl-Break that makes a keystroke, or one that port 60h misses.
TEST(Machine, ShiftKeysAndCtrlBreakReachPort60hButNotTheQueue) {
    constexpr std::uint8_t kScanLeftShift = 0x2A;
    constexpr std::uint8_t kScanBreak = 0x46;
    tovel::test::TestMachine tm;
    tm.machine.PressShiftKey(kScanLeftShift);
    EXPECT_EQ(PortIn(kPortKeyboardData), kScanLeftShift);
    tm.machine.PressCtrlBreak(kScanBreak);
    EXPECT_EQ(PortIn(kPortKeyboardData), kScanBreak);
    EXPECT_EQ(tm.machine.keyboard().Waiting(), 0u);
    // The break pressed above is still pending, and the look at the keyboard acts on it. The call
    // is made inside RunProgram, which turns the program's end into an exit code that can be
    // compared.
    EXPECT_EQ(tovel::test::RunProgram([] { KeyPressed(); }).code, kExitCtrlBreak);
}

TEST(Machine, OnlyAFrameThatShowsNothingNewNeedsNoWait) {
    const Nanos tick = TickTime(1);
    // Frames are numbered from 0, so the count of frames started by the tick is also the number of
    // the next one: with frames 0 to 3 started, the count is 4 and frame 4 comes next.
    const Nanos frame = VsyncStart(FramesStartedAt(tick));  // the first frame after it
    struct Case {
        const char* fault;
        bool graphics;
        bool hostShowsFrames;
        bool screenChanged;
        Nanos t;
        bool needsNoWait;
    };
    const std::vector<Case> cases = {
        {"a repeated frame is waited for", true, true, false, frame, true},
        {"a changed frame comes early", true, true, true, frame, false},
        {"a frame no host shows is waited for", true, false, true, frame, true},
        {"a repeated text screen is waited for", false, true, false, frame, true},
        {"a changed text screen comes early", false, true, true, frame, false},
        {"a clock tick comes early", true, true, false, tick, false},
    };
    // If the tick fell on a frame start, the last case would test a frame and not a clock tick.
    ASSERT_FALSE(IsFrameStart(tick));
    for (const Case& c : cases) {
        tovel::test::TestMachine tm;
        if (c.graphics) SetVideoMode(kModeGraphics);
        LastFrame onShow;
        // The view is kept before the screen is changed, so it stands for the picture the host is
        // already showing.
        onShow.Keep(tm.machine.View());
        if (c.screenChanged && c.graphics) Screen()[0] = 1;
        if (c.screenChanged && !c.graphics) Write("x");
        // A null pointer means that no host shows frames; then even a changed screen needs no
        // wait.
        EXPECT_EQ(tm.machine.FrameNeedsNoWait(c.t, c.hostShowsFrames ? &onShow : nullptr),
                  c.needsNoWait)
            << c.fault;
    }
}

TEST(Machine, CtrlBreakEndsAtTheNextTextWriteOrKeystrokeTaken) {
    struct Case {
        const char* fault;
        std::function<void()> action;
    };
    const std::vector<Case> cases = {
        {"a text write ignores a pending break", [] { Write("x"); }},
        {"a look at the keyboard ignores a pending break", [] { KeyPressed(); }},
    };
    for (const Case& c : cases) {
        tovel::test::TestMachine tm;
        // The waiting key gives the break something to discard, and it is what KeyPressed would
        // have reported had the break not come first.
        tm.machine.PressKey(kScanSpace, kAsciiSpace);
        tm.machine.RequestBreak();
        ReadClock();  // nothing else acts on it
        const ProgramEnd end = tovel::test::RunProgram(c.action);
        EXPECT_EQ(end.code, kExitCtrlBreak) << c.fault;
        // The break acts before the write puts out its text: the console holds the break mark and
        // no "x".
        EXPECT_EQ(tm.host.console(), "^C\n") << c.fault;
        EXPECT_FALSE(tm.machine.keyboard().KeyWaiting()) << "waiting keys are discarded";
    }
}

TEST(Machine, SecondBreakEndsAtOnceWhileTimePasses) {
    tovel::test::TestMachine tm;
    // Both requests come from an event inside AdvanceTo, where the program neither writes text nor
    // looks at the keyboard. The second one has to cut the advance short at 1 s, so the clock
    // never reaches 5 s.
    tm.machine.Schedule(FromSeconds(1), [](Machine& m) {
        m.RequestBreak();
        m.RequestBreak();
    });
    const ProgramEnd end = tovel::test::RunProgram([&] { tm.machine.AdvanceTo(FromSeconds(5)); });
    EXPECT_EQ(end.code, kExitCtrlBreak);
    EXPECT_EQ(tm.machine.now(), FromSeconds(1));
}

// A DOS read costs a period hard disk's time: 28 ms to open, then 1 MB/s. Each read of the
// intro, as it reads the file, started as a retrace ends: the frames that begin while it
// runs keep showing what was on the screen before it.
TEST(Machine, EachDataFileReadTakesAPeriodHardDisksTime) {
    struct Case {
        const char* fault;
        const char* file;
        std::uint32_t skip;  // the pictures' 128-byte header is seeked over, not read
        std::int64_t frames;
    };
    const std::vector<Case> cases = {
        {"the music module's read, after the mode set, is too short or too long", "kzo-mupt.666", 0,
         3},
        {"the title's read, while the palette is black, is too short or too long", "kzo-mupt.005",
         128, 4},
        {"the birthday picture's read no longer shows the wiped screen for four frames",
         "kzo-mupt.004", 128, 4},
        {"the static scene's first picture takes another time", "kzo-mupt.001", 128, 2},
        {"the static scene's second picture takes another time", "kzo-mupt.002", 128, 2},
        {"the picture scene's picture takes another time", "kzo-mupt.003", 128, 4},
    };
    for (const Case& c : cases) {
        tovel::test::TestMachine tm(MachineConfig{.dataDirectory = tovel::test::DataDirectory()});
        tm.machine.AdvanceTo(VsyncEnd(10));
        const Nanos start = tm.machine.now();
        const auto file = static_cast<FileHandle>(FileOpen(c.file).value);
        // The opening time is charged by FileOpen itself, before a byte is read.
        EXPECT_EQ(tm.machine.now() - start, kPeriodHardDisk.open) << c.fault;
        const std::uint32_t size = FileSize(file).value;
        FileSeek(file, c.skip);
        std::vector<std::uint8_t> bytes(size - c.skip);
        ASSERT_EQ(FileRead(file, bytes).value, bytes.size()) << c.fault;
        FileClose(file);
        // The sum has no share for the size query, the seek or the close, so these must take no
        // time. A read of 64,000 bytes, for example, ends 28 + 64 = 92 ms after the start.
        EXPECT_EQ(tm.machine.now() - start,
                  kPeriodHardDisk.open + static_cast<Nanos>(bytes.size()) * 1000)
            << c.fault << ": a microsecond a byte";
        EXPECT_EQ(FramesStartedAt(tm.machine.now()) - FramesStartedAt(start), c.frames) << c.fault;
    }
}

TEST(Machine, ExitProceduresRunOnceLastAddedFirst) {
    tovel::test::TestMachine tm;
    std::string order;
    AddExitProc([&] { order += "a"; });
    AddExitProc([&] { order += "b"; });
    // The run error ends the program and the power-off follows. If both ran the procedures, the
    // order would read "baba".
    tovel::test::RunProgram([] { RunError(2, "x"); });
    tm.machine.PowerOff();
    EXPECT_EQ(order, "ba");
}

}  // namespace
}  // namespace pc
