// The music wrapper on the headless machine: loading into the heap, the player on the
// timer tick, and the states in which each call does nothing.
#include "music/music.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "machine/pc.h"
#include "music/module_builder.h"

namespace tovel {
namespace {

// Both the writing of the fixture file and the tests' MusicLoad calls use this one name, so a load
// can miss only when no file was written.
constexpr const char* kModuleName = "kzo-mupt.666";

struct ChipWrite {
    pc::Nanos time;
    std::uint8_t reg;
    std::uint8_t value;
};

// Keeps each register write in the order the machine reports it, with its time. The log is not
// cleared during a test, so tests note its size before a step and look at what was added after it.
class ChipLog : public pc::MachineObserver {
  public:
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({time, reg, value});
    }
    // The last 195 writes are the silencing sequence of a stop.
    bool EndsSilenced() const {
        // The three control writes plus registers 0x20 to 0xDF, 192 of them, make the 195. Order
        // matters, and times are not compared.
        std::vector<std::pair<int, int>> expected = {{0x01, 0x40}, {0x04, 0}, {0x08, 0}};
        for (int reg = 0x20; reg <= 0xDF; ++reg) expected.emplace_back(reg, 0);
        // Must come before the subtraction below: with a shorter log the unsigned difference would
        // wrap and the loop would index out of range.
        if (writes.size() < expected.size()) return false;
        const std::size_t first = writes.size() - expected.size();
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (writes[first + i].reg != expected[i].first ||
                writes[first + i].value != expected[i].second)
                return false;
        return true;
    }
    std::vector<ChipWrite> writes;
};

// A headless machine whose data directory holds the given module file (or none).
struct MusicMachine {
    // A null module writes no file, while a pointer to an empty vector writes a file of zero
    // bytes. The log is attached in the body because it is constructed after the machine.
    explicit MusicMachine(const std::vector<std::uint8_t>* module,
                          std::uint32_t heapBytes = pc::Heap::kDefaultCapacity)
        : tm(Config(module, heapBytes)) {
        tm.machine.AddObserver(&chip);
    }
    pc::MachineConfig Config(const std::vector<std::uint8_t>* module, std::uint32_t heapBytes) {
        if (module) test::WriteFile(dir.path() / kModuleName, *module);
        return {.dataDirectory = dir.path(), .heapBytes = heapBytes};
    }
    // Has to stay declared before tm: Config runs in tm's initializer and already needs the
    // directory's path.
    test::TempDirectory dir;
    test::TestMachine tm;
    // The machine holds this member's address, so a MusicMachine must stay where it was built.
    ChipLog chip;
};

// A module whose channel 0 strikes note 13 in row 0 of its only pattern.
std::vector<std::uint8_t> SmallModule() {
    test::ModuleBuilder module;
    module.Cell(0, 0, 0, 13, 0x00);
    return module.bytes;
}

TEST(Music, ModulesThatDoNotCountAsLoaded) {
    struct Case {
        const char* fault;
        std::optional<std::size_t> fileBytes;  // none: no file
        std::uint32_t heapBytes;
    };
    // Each case breaks one condition only. 1586 is one byte under the shortest length loaded in
    // the next test, and 0x10000 one byte over the longest. The 4000 bytes lie between these
    // limits, so only the 2048-byte heap can turn them down.
    const std::vector<Case> cases = {
        {"missing file", std::nullopt, pc::Heap::kDefaultCapacity},
        {"64 KB: longer than the 16-bit count", 0x10000, pc::Heap::kDefaultCapacity},
        {"far more than 64 KB", 0x10000 + 1600, pc::Heap::kDefaultCapacity},
        {"shorter than instrument table and order list", 1586, pc::Heap::kDefaultCapacity},
        {"empty file", 0, pc::Heap::kDefaultCapacity},
        {"larger than the largest free heap block", 4000, 2048},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        if (c.fileBytes) {
            bytes = SmallModule();
            // Cuts or zero-pads a valid module, so its length is all that sets it apart from one
            // that loads.
            bytes.resize(*c.fileBytes, 0x00);
        }
        MusicMachine m(c.fileBytes ? &bytes : nullptr, c.heapBytes);
        const pc::ProgramEnd end = test::RunProgram([] {
            EXPECT_FALSE(MusicLoad(kModuleName));
            MusicStart();
            EXPECT_FALSE(pc::TimerTickHooked());
            // Gives a player hooked by mistake 40 ticks in which to write to the chip and be
            // caught below.
            pc::Machine::Current().AdvanceTo(pc::TickTime(40));
            MusicFadeOut();
            MusicStop();
            MusicFree();
        });
        EXPECT_EQ(end.code, 0) << c.fault << ": " << end.message;
        EXPECT_TRUE(m.chip.writes.empty()) << c.fault;
        // A refused load must hand back what it took on the way, both heap block and file handle,
        // since MusicFree has nothing loaded to release.
        EXPECT_EQ(m.tm.machine.heap().TakenBlocks(), 0u) << c.fault;
        EXPECT_EQ(m.tm.machine.files().OpenCount(), 0) << c.fault;
    }
}

TEST(Music, AModuleIsReadIntoOneBlockOfItsLengthAndGivenBack) {
    for (std::size_t bytes : {std::size_t{1587}, std::size_t{2739}, std::size_t{0xFFFF}}) {
        std::vector<std::uint8_t> module = SmallModule();
        module.resize(bytes, 0x00);
        MusicMachine m(&module);
        pc::Heap& heap = m.tm.machine.heap();
        const std::uint32_t free = heap.FreeTotal();
        const pc::ProgramEnd end = test::RunProgram([&] {
            EXPECT_TRUE(MusicLoad(kModuleName)) << bytes;
            EXPECT_EQ(heap.TakenBlocks(), 1u);
            // The heap hands out multiples of 8 bytes: 1587 takes 1592, 2739 takes 2744 and 0xFFFF
            // takes 65536.
            EXPECT_EQ(free - heap.FreeTotal(), (bytes + 7) / 8 * 8);
            MusicFree();  // gives back exactly that length, or the heap ends the run (204)
            EXPECT_EQ(heap.TakenBlocks(), 0u);
            MusicFree();  // nothing left to free: nothing happens
        });
        EXPECT_EQ(end.code, 0) << bytes << ": " << end.message;
    }
}

TEST(Music, ThePlayerTicksExactlyAtTheTimerTicks) {
    const std::vector<std::uint8_t> module = SmallModule();
    MusicMachine m(&module);
    pc::Machine& machine = m.tm.machine;
    pc::Nanos startAt = 0;
    test::RunProgram([&] {
        // Starting between two ticks gives the start sequence a time no tick has, so the loop
        // below can tell it from the player's writes.
        machine.AdvanceTo(pc::TickTime(3) + 12'345);
        ASSERT_TRUE(MusicLoad(kModuleName));  // reading the module takes the disk's time
        startAt = machine.now();
        // If loading ran past tick 4, the first tick after the start would be a later one and the
        // key-on check would not hold. A failed ASSERT in here leaves only the lambda, not the
        // test.
        ASSERT_LT(startAt, pc::TickTime(4));
        MusicStart();
        EXPECT_TRUE(pc::TimerTickHooked());
        // Stopping right on tick 20 gives the silencing writes a tick's time too, so they pass the
        // same check as the player's.
        machine.AdvanceTo(pc::TickTime(20));
        MusicEnd();
    });
    ASSERT_FALSE(m.chip.writes.empty());
    bool keyOnSeen = false;
    for (const ChipWrite& w : m.chip.writes) {
        if (w.time == startAt) continue;  // the start sequence, at the call
        // TicksAt rounds down to the last tick, so converting back gives the same time only for a
        // write made on a tick.
        EXPECT_EQ(w.time, pc::TickTime(pc::TicksAt(w.time))) << "a write between ticks";
        // Register 0xB0 holds channel 0's key-on bit, 0x20. The module has a single note, so a
        // second key-on would mean row 0 was played twice.
        if (w.reg == 0xB0 && (w.value & 0x20)) {
            EXPECT_FALSE(keyOnSeen);
            EXPECT_EQ(w.time, pc::TickTime(4)) << "row 0 on the first tick after the start";
            keyOnSeen = true;
        }
    }
    EXPECT_TRUE(keyOnSeen);
    EXPECT_TRUE(m.chip.EndsSilenced());
    EXPECT_FALSE(machine.TimerTickHooked());
    EXPECT_EQ(machine.heap().TakenBlocks(), 0u);
}

TEST(Music, FadeOutIsReadByTheNextTick) {
    test::ModuleBuilder builder;
    // The third byte, 10, is the carrier level the fade sets out from. The pattern is empty, so no
    // note adds level writes of its own.
    builder.Instrument(0, {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::vector<std::uint8_t> module = builder.bytes;
    MusicMachine m(&module);
    pc::Machine& machine = m.tm.machine;
    std::vector<std::uint8_t> carrierLevels;  // channel 0's carrier, one per tick written
    test::RunProgram([&] {
        MusicFadeOut();  // nothing plays yet: harmless
        ASSERT_TRUE(MusicLoad(kModuleName));
        MusicStart();
        // Just past tick 5, so tick 6 is the first to see the fade and tick 68 the 63rd.
        machine.AdvanceTo(pc::TickTime(5) + 1);
        MusicFadeOut();
        const std::size_t from = m.chip.writes.size();
        machine.AdvanceTo(pc::TickTime(5 + 63));
        // Collected before MusicEnd, whose silencing also writes register 0x43 and would add to
        // the count.
        for (std::size_t i = from; i < m.chip.writes.size(); ++i)
            if (m.chip.writes[i].reg == 0x43) carrierLevels.push_back(m.chip.writes[i].value);
        MusicEnd();
    });
    ASSERT_EQ(carrierLevels.size(), 63u);
    EXPECT_EQ(carrierLevels.front(), 11) << "f = 1 on the first tick after the call";
    // The expected levels fit 63 - 53 * (63 - f) / 63 with the division rounded down: f = 32 gives
    // 63 - 26 = 37, and f = 1 gives 63 - 52 = 11.
    EXPECT_EQ(carrierLevels[31], 37) << "f = 32";
    EXPECT_EQ(carrierLevels.back(), 63) << "silent after 63 ticks";
}

TEST(Music, StartRestartsAndStopAndFreeDoNothingTwice) {
    const std::vector<std::uint8_t> module = SmallModule();
    MusicMachine m(&module);
    pc::Machine& machine = m.tm.machine;
    const pc::ProgramEnd end = test::RunProgram([&] {
        MusicStop();  // nothing loaded, nothing playing
        ASSERT_TRUE(MusicLoad(kModuleName));
        MusicStop();  // loaded but not playing
        EXPECT_TRUE(m.chip.writes.empty());
        MusicStart();
        machine.AdvanceTo(pc::TickTime(10));
        const std::size_t before = m.chip.writes.size();
        MusicStart();  // stops, then starts from the top
        EXPECT_TRUE(pc::TimerTickHooked());
        // Also guards the indexing below, which reaches up to before + 53.
        ASSERT_GT(m.chip.writes.size(), before + 195);
        // The stop's 53 silencing writes, then the reset as at stop.
        EXPECT_EQ(m.chip.writes[before].reg, 0x40);
        EXPECT_EQ(m.chip.writes[before + 53].reg, 0x01);
        EXPECT_EQ(m.chip.writes[before + 53].value, 0x40);
        machine.AdvanceTo(pc::TickTime(11));
        EXPECT_EQ(m.chip.writes.back().time, pc::TickTime(11));  // row 0 again
        MusicStop();
        EXPECT_FALSE(pc::TimerTickHooked());
        // From here the module is still loaded but not playing, so neither the repeated calls nor
        // nine more ticks may add a write.
        const std::size_t stopped = m.chip.writes.size();
        MusicStop();
        MusicFadeOut();
        machine.AdvanceTo(pc::TickTime(20));
        EXPECT_EQ(m.chip.writes.size(), stopped);
        MusicFree();
        MusicFree();
    });
    EXPECT_EQ(end.code, 0) << end.message;
    EXPECT_TRUE(m.chip.EndsSilenced());
    EXPECT_EQ(machine.heap().TakenBlocks(), 0u);
}

// No case calls MusicStop or MusicEnd: the end of the program itself has to unhook the player and
// silence the chip, whichever way it comes.
TEST(Music, EveryEarlyEndUnhooksThePlayerAndSilencesTheChip) {
    struct Case {
        const char* fault;
        std::function<void(pc::Machine&)> end;
        int code;
    };
    const std::vector<Case> cases = {
        {"run-time error", [](pc::Machine&) { pc::RunError(pc::kRunErrorHeapOverflow, "heap"); },
         pc::kRunErrorHeapOverflow},
        {"Ctrl-Break at the next text write",
         [](pc::Machine& m) {
             // The request alone does not end the program; the text write after it does.
             m.RequestBreak();
             pc::Write("x");
         },
         pc::kExitCtrlBreak},
        {"window closed",
         [](pc::Machine& m) {
             m.RequestImmediateBreak();
             // This break needs no text output: it takes effect while time advances.
             m.AdvanceTo(m.now() + pc::TickTime(1));
         },
         pc::kExitCtrlBreak},
        {"returned without stopping", [](pc::Machine&) {}, pc::kExitOk},
        {"fading when the end came", [](pc::Machine&) { MusicFadeOut(); }, pc::kExitOk},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> module = SmallModule();
        MusicMachine m(&module);
        pc::Machine& machine = m.tm.machine;
        const pc::ProgramEnd end = test::RunProgram([&] {
            ASSERT_TRUE(MusicLoad(kModuleName));
            MusicStart();
            machine.AdvanceTo(pc::TickTime(7) + 5);
            c.end(machine);
        });
        EXPECT_EQ(end.code, c.code) << c.fault;
        EXPECT_FALSE(machine.TimerTickHooked()) << c.fault;
        EXPECT_TRUE(m.chip.EndsSilenced()) << c.fault;
        const std::size_t writes = m.chip.writes.size();
        // The machine outlives the program, so five more ticks would show a player left on the
        // timer.
        machine.AdvanceTo(machine.now() + pc::TickTime(5));
        EXPECT_EQ(m.chip.writes.size(), writes) << c.fault << ": still ticking";
    }
}

}  // namespace
}  // namespace tovel
