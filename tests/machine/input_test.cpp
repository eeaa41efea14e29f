// Input as data: the keyboard's typematic repeat made by the machine from a down and an up,
// input a host enters while it paces taken at that time, and the input log's text.
#include "machine/input.h"

#include <gtest/gtest.h>

#include "harness/test_machine.h"
#include "machine/keyboard.h"

namespace pc {
namespace {

constexpr std::uint8_t kScanA = 0x1E;
constexpr std::uint8_t kScanLeftShift = 0x2A;
constexpr std::uint8_t kScanBreak = 0x46;

InputEvent Down(double seconds, std::uint8_t scan = kScanSpace, std::uint8_t character = ' ') {
    return {FromSeconds(seconds), InputKind::kKeyDown, scan, character};
}
InputEvent Up(double seconds, std::uint8_t scan = kScanSpace) {
    return {FromSeconds(seconds), InputKind::kKeyUp, scan, 0};
}

TEST(Input, HeldKeysRepeatAsTheKeyboardsTypematicDoes) {
    struct Case {
        const char* fault;
        InputLog input;
        double until;
        std::size_t keystrokes;
        std::uint8_t port;
        bool breakRequested = false;
    };
    // 1.5 s, then every 1/10.9 s: 1.5, 1.592, 1.683, 1.775, 1.867, 1.959.
    const std::vector<Case> cases = {
        {"a key repeats before the delay", {Down(1)}, 1.49, 1, kScanSpace},
        {"a held key does not repeat at the rate", {Down(1)}, 1.96, 7, kScanSpace},
        {"a key let go repeats on", {Down(1), Up(1.6)}, 3, 3, kScanSpace | kScanReleaseBit},
        {"a key let go at once repeats", {Down(1), Up(1)}, 3, 1, kScanSpace | kScanReleaseBit},
        {"a key pressed after another leaves the first repeating",
         {Down(1), Down(1.2, kScanA, 'a')},
         1.71,
         3,
         kScanA},
        {"letting go of a key that does not repeat stops the one that does",
         {Down(1), Down(1.2, kScanA, 'a'), Up(1.3)},
         1.71,
         3,
         kScanA},
        {"a held Shift makes keystrokes",
         {{FromSeconds(1), InputKind::kModifierDown, kScanLeftShift, 0}},
         2,
         0,
         kScanLeftShift},
        {"a break from outside the keyboard reaches port 60h",
         {{FromSeconds(1), InputKind::kBreak, 0, 0}},
         2,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        tovel::test::TestMachine tm;
        for (const InputEvent& event : c.input) tm.machine.ScheduleInput(event);
        tm.machine.AdvanceTo(FromSeconds(c.until));
        EXPECT_EQ(tm.machine.keyboard().Waiting(), c.keystrokes) << c.fault;
        EXPECT_EQ(tm.machine.keyboard().ReadDataPort(), c.port) << c.fault;
        EXPECT_EQ(tm.machine.BreakRequested(), c.breakRequested) << c.fault;
    }
}

TEST(Input, AHeldCtrlBreakRepeatsIntoTheBreakThatEndsAtOnce) {
    tovel::test::TestMachine tm;
    tm.machine.ScheduleInput({FromSeconds(1), InputKind::kBreakDown, kScanBreak, 0});
    tm.machine.AdvanceTo(FromSeconds(1.4));
    EXPECT_TRUE(tm.machine.BreakRequested());
    EXPECT_FALSE(tm.machine.ImmediateBreakRequested()) << "a break, not yet the second";
    EXPECT_EQ(tovel::test::RunProgram([&] { tm.machine.AdvanceTo(FromSeconds(2)); }).code,
              kExitCtrlBreak)
        << "the repeat is a second break: the run ends while time passes";
}

// A host that enters a key while pacing to a chosen time.
class EnteringHost : public Host {
  public:
    explicit EnteringHost(Nanos at) : at_(at) {}
    void PaceTo(Machine& machine, Nanos t) override {
        if (t >= at_ && !entered_) {
            entered_ = true;
            enteredAt = t;
            keysBefore = machine.keyboard().Waiting();
            machine.Enter(InputKind::kKeyDown, kScanA, 'a');
        }
    }
    void ConsoleWrite(std::string_view) override {}
    void ConsoleClear() override {}
    void OnInput(const InputEvent& event) override { heard.push_back(event); }
    Nanos enteredAt = -1;
    std::size_t keysBefore = 0;
    InputLog heard;

  private:
    Nanos at_;
    bool entered_ = false;
};

TEST(Input, InputEnteredWhilePacingHappensAtThePacedTime) {
    EnteringHost host(FromSeconds(1));
    Machine machine(host);
    machine.Enter(InputKind::kKeyDown, kScanSpace, ' ');
    EXPECT_TRUE(machine.enteredInput().empty()) << "input taken outside a pace";
    machine.AdvanceTo(FromSeconds(2));
    ASSERT_EQ(machine.enteredInput().size(), 1u);
    const InputEvent taken = machine.enteredInput().front();
    EXPECT_EQ(taken, (InputEvent{host.enteredAt, InputKind::kKeyDown, kScanA, 'a'}))
        << "input stamped with another time than the one paced to";
    EXPECT_EQ(host.heard, InputLog{taken}) << "the observers do not hear the input";
    std::size_t repeats = 0;
    for (Nanos t = taken.time + kTypematicDelay; t <= FromSeconds(2);
         t += FromSeconds(1.0 / kTypematicRateHz))
        ++repeats;
    EXPECT_EQ(machine.keyboard().Waiting(), 1 + repeats) << "the machine repeats the entered key";
}

TEST(InputLog, EveryKindReadsBackAsWritten) {
    const InputLog log = {
        Down(0),
        {FromSeconds(1.5), InputKind::kModifierDown, kScanLeftShift, 0},
        {FromSeconds(1.5) + 1, InputKind::kKeyDown, kScanA, 'A'},
        Up(12.000000001, kScanA),
        {FromSeconds(30), InputKind::kBreakDown, kScanBreak, 0},
        {FromSeconds(86399), InputKind::kBreak, 0, 0},
    };
    const std::string text = FormatInputLog(log);
    EXPECT_EQ(text.substr(0, text.find('\n')), kInputLogHeader);
    EXPECT_NE(text.find("\n1.500000001 down 1e 41\n"), std::string::npos) << text;
    InputLog read;
    std::string error;
    ASSERT_TRUE(ParseInputLog(text, read, error)) << error;
    EXPECT_EQ(read, log);
}

TEST(InputLog, WhatIsNotALogIsRefusedWithItsLine) {
    struct Case {
        const char* fault;
        std::string text;
        std::string error;
    };
    const std::string header = std::string(kInputLogHeader) + "\n";
    const std::vector<Case> cases = {
        {"an empty file taken for no input", "", "an empty file is not a tovel input log"},
        {"another file taken for a log", "hello\n", "line 1: not a tovel input log"},
        {"a time that is no number", header + "1.x down 39 20\n", "line 2: bad time '1.x'"},
        {"a time below the nanosecond", header + "1.0000000001 up 39\n", "line 2: bad time"},
        {"a kind of input it does not know", header + "1 press 39\n", "line 2: unknown input"},
        {"a scan code that is no byte", header + "1 up 139\n", "line 2: bad scan code '139'"},
        {"a key down without its character", header + "1 down 39\n", "line 2: bad character"},
        {"a second event on the line", header + "1 up 39 2 up 39\n", "line 2: more than one"},
        {"times that go back", header + "2 up 39\n1 up 39\n", "line 3: the times go back"},
    };
    for (const Case& c : cases) {
        InputLog log{Down(1)};
        std::string error;
        EXPECT_FALSE(ParseInputLog(c.text, log, error)) << c.fault;
        EXPECT_TRUE(error.starts_with(c.error)) << c.fault << ": " << error;
        EXPECT_TRUE(log.empty()) << c.fault;
    }
    InputLog log;
    std::string error;
    EXPECT_TRUE(ParseInputLog(header + "# a comment\n\n3.25 up 39\r\n", log, error)) << error;
    EXPECT_EQ(log, InputLog{Up(3.25)}) << "comments, blank lines or CRLF refused";
}

}  // namespace
}  // namespace pc
