// The module player against a chip that records every write with the tick it came on.
#include "music/hsc_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "music/module_builder.h"

namespace tovel {
namespace {

using test::ModuleBuilder;

// Operator offsets by channel, added to a base register such as 20h or 40h. They run in groups of
// three with gaps between them, so they cannot be computed as channel plus a constant.
constexpr std::array<std::uint8_t, 9> kModulator = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                    0x0A, 0x10, 0x11, 0x12};
// Each carrier lies 3 above its channel's modulator: channel 3 has 08h and 0Bh, so its levels are
// at 48h and 4Bh.
constexpr std::array<std::uint8_t, 9> kCarrier = {0x03, 0x04, 0x05, 0x0B, 0x0C,
                                                  0x0D, 0x13, 0x14, 0x15};
constexpr std::uint8_t kLevel = 0x40;
constexpr std::uint8_t kFreqLow = 0xA0;
// Bits 0 and 1 hold the top of the F number, bits 2 to 4 the block and bit 5 the key. Key and
// pitch share the register, so a key-off has to write the pitch bits again.
constexpr std::uint8_t kFreqHigh = 0xB0;
constexpr std::uint8_t kKeyOnBit = 0x20;
constexpr std::uint8_t kSpeed1 = 0xF0;  // a row every tick

struct Write {
    int tick;
    std::uint8_t reg;
    std::uint8_t value;
    bool operator==(const Write&) const = default;
};

// GoogleTest prints the writes through this when a comparison fails; registers are shown in hex,
// as the tables below give them.
std::ostream& operator<<(std::ostream& os, const Write& w) {
    char text[40];
    std::snprintf(text, sizeof text, "{tick %d, %02Xh = %02Xh}", w.tick, w.reg, w.value);
    return os << text;
}

// Stands in for the sound chip and logs writes in the order they come. It has no clock of its own:
// the test sets the tick that each write is stamped with.
class RecordingChip : public OplChip {
  public:
    void Write(std::uint8_t reg, std::uint8_t value) override {
        writes.push_back({tick, reg, value});
    }
    int tick = 0;  // 0 while starting
    // The type needs its namespace here, because inside the class the plain name means the method
    // above.
    std::vector<tovel::Write> writes;
};

// A player over a module, ticked by the test; keeps the module alive.
struct Rig {
    explicit Rig(std::vector<std::uint8_t> bytes) : module(std::move(bytes)), player(module, chip) {
        // Started in the constructor, so the writes of the start carry tick 0 and a test's own
        // ticks count from 1.
        player.Start();
    }
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            // The tick is raised before the player runs, so that what it writes is stamped with
            // the tick being played.
            ++chip.tick;
            player.Tick();
        }
    }
    // The writes to the given registers during ticks from..to.
    std::vector<Write> To(std::initializer_list<std::uint8_t> regs, int from = 1,
                          int to = 1 << 30) const {
        // With the default range the writes of the start, at tick 0, are left out.
        std::vector<Write> out;
        for (const Write& w : chip.writes)
            if (w.tick >= from && w.tick <= to &&
                std::find(regs.begin(), regs.end(), w.reg) != regs.end())
                out.push_back(w);
        return out;
    }
    // The last value written to the register on exactly this tick. It is empty if there was none,
    // so a comparison with a value also checks that a write took place.
    std::optional<std::uint8_t> LastAt(std::uint8_t reg, int tick) const {
        std::optional<std::uint8_t> value;
        for (const Write& w : chip.writes)
            if (w.tick == tick && w.reg == reg) value = w.value;
        return value;
    }
    // Ticks on which the channel's key went on.
    std::vector<int> KeyOnTicks(int channel) const {
        // Every write with the key bit set counts, also one that repeats it on a sounding note.
        // Use this for notes without slides or fine tune, which would add ticks.
        std::vector<int> ticks;
        for (const Write& w : chip.writes)
            if (w.reg == kFreqHigh + channel && (w.value & kKeyOnBit)) ticks.push_back(w.tick);
        return ticks;
    }
    // (tick, note) of each key-on on the channel, the note decoded from block and F.
    std::vector<std::pair<int, int>> NotesStruck(int channel) const {
        // The F numbers of the twelve notes in a block. A pitch moved by a slide or by fine tune
        // matches none of them and gives no entry.
        static constexpr std::array<int, 12> kF = {363, 385, 408, 432, 458, 485,
                                                   514, 544, 577, 611, 647, 686};
        std::vector<std::pair<int, int>> notes;
        // The low byte is remembered from the last A0h write, which works because the player
        // writes it before the high byte that sets the key.
        int low = 0;
        for (const Write& w : chip.writes) {
            if (w.reg == kFreqLow + channel) low = w.value;
            if (w.reg != kFreqHigh + channel || !(w.value & kKeyOnBit)) continue;
            // With A0h = 6Bh and B0h = 25h, F is 100h + 6Bh = 363 and the block is 1; 363 is entry
            // 0, so the note is 1 * 12 + 0 + 1 = 13.
            const int f = (w.value & 0x03) << 8 | low;
            const int block = (w.value >> 2) & 0x07;
            for (int i = 0; i < 12; ++i)
                if (kF[i] == f) notes.emplace_back(w.tick, block * 12 + i + 1);
        }
        return notes;
    }

    // Module and chip are declared before the player, which is built from both: members are
    // initialised in the order of declaration.
    std::vector<std::uint8_t> module;
    RecordingChip chip;
    HscPlayer player;
};

// --- start ---------------------------------------------------------------------------

TEST(HscPlayer, StartResetsTheChipLoadsNineInstrumentsAndPlaysRowZeroOnTheFirstTick) {
    ModuleBuilder module;
    for (std::uint8_t k = 0; k < 10; ++k) {
        ModuleBuilder::Record record;
        // Each byte carries its instrument's number in the high half and its own index in the low
        // half, so a wrong value in the log tells which byte went astray. There are ten
        // instruments for nine channels; the tenth must not appear.
        for (std::uint8_t i = 0; i < 12; ++i) record[i] = static_cast<std::uint8_t>(k << 4 | i);
        record[8] = 0x00;   // frequency modulation
        record[11] = 0x00;  // no fine tune
        module.Instrument(k, record);
    }
    for (int row = 0; row < 3; ++row) module.Cell(0, row, 0, 13, 0x00);
    Rig rig(module.bytes);

    std::vector<Write> expected = {{0, 0x01, 0x40}, {0, 0x04, 0x00}, {0, 0x08, 0x00}};
    // The reset clears all 192 registers from 20h to DFh, unused ones included.
    for (int reg = 0x20; reg <= 0xDF; ++reg) expected.push_back({0, std::uint8_t(reg), 0});
    // On this chip 20h in register 01h lets waveforms be selected; without it the E0h writes below
    // would have no effect. BDh = 0 keeps rhythm mode off.
    expected.insert(expected.end(), {{0, 0x01, 0x20}, {0, 0x08, 0x40}, {0, 0xBD, 0x00}});
    for (std::uint8_t k = 0; k < 9; ++k) {
        const std::uint8_t m = kModulator[k], c = kCarrier[k];
        const auto b = [k](int i) { return static_cast<std::uint8_t>(k << 4 | i); };
        // Carrier bytes go out before modulator bytes. The whole log is compared, so a change of
        // order fails here even if the chip ends up in the same state.
        expected.insert(expected.end(), {{0, std::uint8_t(kFreqHigh + k), 0x00},  // key released
                                         {0, std::uint8_t(0x20 + c), b(0)},
                                         {0, std::uint8_t(0x20 + m), b(1)},
                                         {0, std::uint8_t(0x40 + c), b(2)},
                                         {0, std::uint8_t(0x40 + m), b(3)},
                                         {0, std::uint8_t(0x60 + c), b(4)},
                                         {0, std::uint8_t(0x60 + m), b(5)},
                                         {0, std::uint8_t(0x80 + c), b(6)},
                                         {0, std::uint8_t(0x80 + m), b(7)},
                                         {0, std::uint8_t(0xC0 + k), 0x00},
                                         {0, std::uint8_t(0xE0 + c), b(9)},
                                         {0, std::uint8_t(0xE0 + m), b(10)}});
    }
    EXPECT_EQ(rig.chip.writes, expected);

    rig.Ticks(6);
    EXPECT_EQ(rig.KeyOnTicks(0), (std::vector<int>{1, 3, 5})) << "speed 2, row 0 on tick 1";
    // Loaded levels count as changed: written on the first tick.
    EXPECT_EQ(rig.LastAt(kLevel + kCarrier[8], 1), std::uint8_t{0x82});
    // Channel 8's levels 82h and 83h have key scale 2, which the player writes as it is, so the
    // instrument's bytes can be expected unaltered.
    EXPECT_EQ(rig.LastAt(kLevel + kModulator[8], 1), std::uint8_t{0x83});
}

// --- notes, key off, slides, fine tune -------------------------------------------------

TEST(HscPlayer, NotesKeyOffSlidesAndFineTuneWriteTheFrequencyRegisters) {
    struct Cell {
        int row;
        std::uint8_t note, effect;
    };
    struct Case {
        const char* fault;
        // The high half is the amount: 30h adds 3, turning 6Bh into 6Eh. It goes into byte 11 of
        // the instrument.
        std::uint8_t fineTuneByte;
        std::vector<Cell> cells;  // channel 0; rows follow every tick
        int ticks;
        // The first B0h write of a struck note is its key release. On the first tick nothing has
        // sounded yet, so the value is 00h; a note struck again writes 05h, the old pitch without
        // the key bit.
        std::vector<Write> expected;  // A0h and B0h writes of channel 0 from tick 1 on
    };
    // Slides change the low byte alone. Note 6 has F 1E5h: effect 1Fh adds 16 to give F5h, and the
    // next one gives 105h, kept as 05h with B0h still 21h. Note 7 has 202h: 20h takes 1 off to
    // give 01h, and 2Fh takes 16 more to give F1h.
    const std::vector<Case> cases = {
        {"note 13 is block 1 with F 363",
         0x00,
         {{0, 13, 0}},
         1,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0x6B}, {1, 0xB0, 0x25}}},
        {"note 96 is block 7 with F 686",
         0x00,
         {{0, 96, 0}},
         1,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0xAE}, {1, 0xB0, 0x3E}}},
        {"note 1 is block 0 with F 363",
         0x00,
         {{0, 1, 0}},
         1,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0x6B}, {1, 0xB0, 0x21}}},
        {"a struck note releases the key first",
         0x00,
         {{0, 13, 0}, {1, 13, 0}},
         2,
         {{1, 0xB0, 0x00},
          {1, 0xA0, 0x6B},
          {1, 0xB0, 0x25},
          {2, 0xB0, 0x05},
          {2, 0xA0, 0x6B},
          {2, 0xB0, 0x25}}},
        {"key off clears only the key-on bit",
         0x00,
         {{0, 13, 0}, {1, 0x7F, 0}},
         2,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0x6B}, {1, 0xB0, 0x25}, {2, 0xA0, 0x6B}, {2, 0xB0, 0x05}}},
        {"an unchanged frequency is not written again",
         0x00,
         {{0, 13, 0}},
         3,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0x6B}, {1, 0xB0, 0x25}}},
        {"slide up adds x+1 and wraps within the low byte",
         0x00,
         {{0, 6, 0x1F}, {1, 0, 0x1F}},
         2,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0xF5}, {1, 0xB0, 0x21}, {2, 0xA0, 0x05}, {2, 0xB0, 0x21}}},
        {"slide down takes x+1 and wraps within the low byte",
         0x00,
         {{0, 7, 0x20}, {1, 0, 0x2F}},
         2,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0x01}, {1, 0xB0, 0x22}, {2, 0xA0, 0xF1}, {2, 0xB0, 0x22}}},
        {"fine tune is added on every tick and never stored",
         0x30,
         {{0, 13, 0}},
         3,
         {{1, 0xB0, 0x00},
          {1, 0xA0, 0x6E},
          {1, 0xB0, 0x25},
          {2, 0xA0, 0x6E},
          {2, 0xB0, 0x25},
          {3, 0xA0, 0x6E},
          {3, 0xB0, 0x25}}},
        {"fine tune wraps within the low byte",
         0xF0,
         {{0, 6, 0x1F}},
         1,
         {{1, 0xB0, 0x00}, {1, 0xA0, 0x04}, {1, 0xB0, 0x21}}},
        {"notes 61h to 7Eh do nothing, effect included",
         0x00,
         {{0, 0x61, 0x1F}, {1, 0x7E, 0}},
         2,
         {}},
        {"notes 81h to FFh do nothing, effect included",
         0x00,
         {{0, 0x81, 0x1F}, {1, 0xFF, 0}},
         2,
         {}},
    };
    for (const Case& c : cases) {
        ModuleBuilder module;
        module.Instrument(0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.fineTuneByte});
        // The speed goes on channel 8, so channel 0's cell in row 0 stays free for the case; its
        // later rows then fall on ticks 2, 3 and so on.
        module.Cell(0, 0, 8, 0, kSpeed1);
        for (const Cell& cell : c.cells) module.Cell(0, cell.row, 0, cell.note, cell.effect);
        Rig rig(module.bytes);
        rig.Ticks(c.ticks);
        EXPECT_EQ(rig.To({0xA0, 0xB0}), c.expected) << c.fault;
    }
}

// --- output levels -------------------------------------------------------------------

TEST(HscPlayer, LevelEffectsActOnTheOperatorsTheInstrumentHears) {
    struct Case {
        const char* fault;
        std::uint8_t connection;
        std::uint8_t effect;
        std::uint8_t carrier;    // written on tick 1
        std::uint8_t modulator;  // written on tick 1
    };
    // Instrument bytes 2 and 3: carrier key-scale 1 level 10, modulator key-scale 1 level 5.
    const std::vector<Case> cases = {
        {"Ax sets the carrier to 4x, key scale 0", 0x00, 0xA5, 20, 0x45},
        {"Ax at 0 and at F", 0x00, 0xAF, 60, 0x45},
        {"Ax leaves an additive modulator alone", 0x01, 0xA0, 0, 0xC5},
        {"Bx sets the modulator, written unchanged on frequency modulation", 0x00, 0xB7, 0xCA, 28},
        {"Bx on an additive modulator", 0x01, 0xB7, 0xCA, 28},
        {"Cx on frequency modulation sets only the carrier", 0x00, 0xC3, 12, 0x45},
        {"Cx on an additive instrument sets both", 0x01, 0xC3, 12, 12},
        {"other effects do nothing", 0x00, 0x55, 0xCA, 0x45},
    };
    for (const Case& c : cases) {
        ModuleBuilder module;
        module.Instrument(0, {0, 0, 0x4A, 0x45, 0, 0, 0, 0, c.connection, 0, 0, 0});
        module.Cell(0, 0, 0, 0, c.effect);
        Rig rig(module.bytes);
        // One tick is enough, since loaded levels are written on the first tick even where the
        // effect changes nothing.
        rig.Ticks(1);
        EXPECT_EQ(rig.LastAt(kLevel + kCarrier[0], 1), c.carrier) << c.fault;
        EXPECT_EQ(rig.LastAt(kLevel + kModulator[0], 1), c.modulator) << c.fault;
    }
}

TEST(HscPlayer, InstrumentChanges) {
    // Every byte has a value of its own. Byte 8 makes the instrument additive, and byte 11 holds a
    // fine tune of 2, which turns the low byte 6Bh into 6Dh.
    const ModuleBuilder::Record second = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16,
                                          0x17, 0x18, 0x01, 0x19, 0x1A, 0x20};
    struct Case {
        const char* fault;
        std::uint8_t instrument;      // effect byte of the 80h cell in row 2
        std::vector<Write> expected;  // channel 0's writes on tick 3
    };
    const std::vector<Case> cases = {
        {"a change to the same instrument does nothing at all", 0x00, {}},
        {"bit 7 of the effect byte is not part of the number", 0x80, {}},
        {"another instrument: key released, bytes 0 to 10 written, levels and fine tune taken",
         0x01,
         {{3, 0xB0, 0x05},
          {3, 0x23, 0x11},
          {3, 0x20, 0x12},
          {3, 0x43, 0x13},
          {3, 0x40, 0x14},
          {3, 0x63, 0x15},
          {3, 0x60, 0x16},
          {3, 0x83, 0x17},
          {3, 0x80, 0x18},
          {3, 0xC0, 0x01},
          {3, 0xE3, 0x19},
          {3, 0xE0, 0x1A},
          {3, 0xA0, 0x6D},
          {3, 0xB0, 0x05},
          {3, 0x43, 0x13},
          {3, 0x40, 0x14}}},
    };
    const std::initializer_list<std::uint8_t> channel0 = {0xA0, 0xB0, 0x20, 0x23, 0x40, 0x43, 0x60,
                                                          0x63, 0x80, 0x83, 0xC0, 0xE0, 0xE3};
    for (const Case& c : cases) {
        ModuleBuilder module;
        module.Instrument(1, second);
        // Row 0 strikes a note and sets the carrier to 4 * 5 = 20; row 1 releases the key and sets
        // the modulator to 4 * 2 = 8. Both differ from the instrument's own levels, so a needless
        // reload in row 2 would be noticed.
        module.Cell(0, 0, 8, 0, kSpeed1).Cell(0, 0, 0, 13, 0xA5).Cell(0, 1, 0, 0x7F, 0xB2);
        module.Cell(0, 2, 0, 0x80, c.instrument);
        Rig rig(module.bytes);
        rig.Ticks(3);
        // The levels appear twice in the third case: once as instrument bytes and again at the end
        // of the tick, because loading marks them as changed.
        EXPECT_EQ(rig.To(channel0, 3, 3), c.expected) << c.fault;
        // The levels that Ax and Bx set survive a change to the same instrument.
        rig.player.FadeOut();
        // The fade makes the player write levels that have not changed, which brings the stored
        // ones into the log.
        rig.Ticks(1);
        if (c.expected.empty()) {
            EXPECT_EQ(rig.LastAt(kLevel + kCarrier[0], 4), 21) << c.fault;   // 20 at f = 1
            EXPECT_EQ(rig.LastAt(kLevel + kModulator[0], 4), 8) << c.fault;  // unchanged
        }
    }
}

// --- speed ---------------------------------------------------------------------------

TEST(HscPlayer, SpeedSetsTheTicksPerRowFromTheGapAfterItsRow) {
    // Effect Fx gives x + 1 ticks to a row. F3h in row 1 leaves the first gap at 2 ticks and makes
    // the later ones 4: rows on ticks 1, 3, 7 and 11.
    struct Case {
        const char* fault;
        int row;
        std::uint8_t effect;
        std::vector<int> rowTicks;  // ticks of rows 0 to 3
    };
    const std::vector<Case> cases = {
        {"speed 2 at start", 0, 0x00, {1, 3, 5, 7}},
        {"F0h: a row every tick", 0, 0xF0, {1, 2, 3, 4}},
        {"F7h: a row every 8 ticks", 0, 0xF7, {1, 9, 17, 25}},
        {"FFh: a row every 16 ticks", 0, 0xFF, {1, 17, 33, 49}},
        {"F3h in row 1 first sets the gap after row 1", 1, 0xF3, {1, 3, 7, 11}},
    };
    for (const Case& c : cases) {
        ModuleBuilder module;
        for (int row = 0; row < 4; ++row) module.Cell(0, row, 0, 13, 0x00);
        // Channel 5 carries the speed, so it does not overwrite the note that marks the row on
        // channel 0.
        module.Cell(0, c.row, 5, 0, c.effect);
        Rig rig(module.bytes);
        rig.Ticks(c.rowTicks.back());
        EXPECT_EQ(rig.KeyOnTicks(0), c.rowTicks) << c.fault;
    }
}

// --- order list and pattern breaks ---------------------------------------------------

// Pattern p announces itself with note p + 1 on channel 0 in its row 0; rows follow every
// tick, so a whole pattern takes 64 ticks.
std::vector<std::uint8_t> MarkedPatterns(std::size_t count, std::vector<std::uint8_t> orders) {
    ModuleBuilder module(count);
    for (std::size_t p = 0; p < count; ++p)
        module.Cell(p, 0, 0, static_cast<std::uint8_t>(p + 1), 0).Cell(p, 0, 1, 0, kSpeed1);
    // Entries after the given ones are filled with FFh, so a short list leads back to its start.
    for (std::size_t i = 0; i < HscPlayer::kOrderEntries; ++i)
        module.Order(i, i < orders.size() ? orders[i] : 0xFF);
    return module.bytes;
}

TEST(HscPlayer, TheOrderListLeadsFromPatternToPattern) {
    struct Case {
        const char* fault;
        std::size_t patterns;
        std::vector<std::uint8_t> orders;
        std::vector<std::pair<int, int>> starts;  // (tick, pattern)
    };
    // Pattern 1 comes first and pattern 0 fills the other entries, so pattern 1 can return only
    // when the player wraps by itself. With 51 entries of 64 ticks that is tick 1 + 64 * 51 =
    // 3265.
    std::vector<std::uint8_t> noWayBack(HscPlayer::kOrderEntries, 0x00);
    noWayBack[0] = 0x01;
    // B0h less 80h is 48, a position inside the list. Its pattern 1 differs from the 00h that
    // fills the entries before it, so a jump that lands short is seen.
    std::vector<std::uint8_t> toPosition48 = {0x00, 0xB0};
    toPosition48.resize(HscPlayer::kOrderEntries, 0x00);
    toPosition48[48] = 0x01;
    toPosition48[49] = 0xFF;
    std::vector<std::pair<int, int>> noWayBackStarts = {{1, 1}};
    for (int position = 1; position < 51; ++position)
        noWayBackStarts.emplace_back(1 + 64 * position, 0);
    noWayBackStarts.emplace_back(1 + 64 * 51, 1);
    // An entry with bit 7 set jumps to the position in its lower bits: 85h goes to 5. B5h would go
    // to 53, past the 51 entries, and so to 0. In the jump onto a jump, 83h lands on 82h, which is
    // played as pattern 130; the module has none, so 64 silent ticks pass before position 4 starts
    // on tick 129.
    const std::vector<Case> cases = {
        {"00h FFh plays pattern 0 over and over", 1, {0x00, 0xFF}, {{1, 0}, {65, 0}, {129, 0}}},
        {"85h at position 3 continues at position 5",
         5,
         {0, 1, 2, 0x85, 3, 4, 0xFF},
         {{1, 0}, {65, 1}, {129, 2}, {193, 4}, {257, 0}}},
        {"B5h at position 3 continues at position 0",
         4,
         {0, 1, 2, 0xB5, 3},
         {{1, 0}, {65, 1}, {129, 2}, {193, 0}}},
        {"FFh at position 3 starts the song again",
         4,
         {0, 1, 2, 0xFF, 3},
         {{1, 0}, {65, 1}, {129, 2}, {193, 0}}},
        {"B0h continues at position 48", 2, toPosition48, {{1, 0}, {65, 1}, {129, 0}}},
        {"a pattern the module does not hold plays 64 empty rows",
         2,
         {0, 9, 1, 0xFF},
         {{1, 0}, {129, 1}, {193, 0}}},
        {"a jump that lands on a jump takes it as a pattern number",
         2,
         {0, 0x83, 0xFF, 0x82, 1, 0xFF},
         {{1, 0}, {129, 1}, {193, 0}}},
        {"an order list without a way back starts over after its 51st entry", 2, noWayBack,
         noWayBackStarts},
    };
    for (const Case& c : cases) {
        Rig rig(MarkedPatterns(c.patterns, c.orders));
        // Stops on the tick of the last expected start, so a start that comes too early or too
        // often adds an entry and fails.
        rig.Ticks(c.starts.back().first);
        std::vector<std::pair<int, int>> starts;
        for (auto [tick, note] : rig.NotesStruck(0)) starts.emplace_back(tick, note - 1);
        EXPECT_EQ(starts, c.starts) << c.fault;
    }
}

TEST(HscPlayer, APatternBreakEndsThePatternAfterItsRow) {
    struct Case {
        const char* fault;
        int row;
        int channel;
    };
    const std::vector<Case> cases = {
        {"break in row 10, the rest of row 10 still played", 10, 4},
        {"break on channel 8", 10, 8},
        {"break in row 0", 0, 0},
        {"break in row 63 advances one position only", 63, 2},
    };
    for (const Case& c : cases) {
        ModuleBuilder module(3);
        module.Orders({0, 1, 2});
        module.Cell(0, 0, 5, 0, kSpeed1);
        // Effect 01h is the break. Row r plays on tick r + 1, and the next pattern's row 0 follows
        // on tick r + 2.
        module.Cell(0, c.row, c.channel, 0, 0x01);
        module.Cell(0, c.row, 3, 13, 0x00);                      // in the break row: played
        // A pattern ends at row 63, so a break there has no later row to mark.
        if (c.row < 63) module.Cell(0, c.row + 1, 3, 25, 0x00);  // after it: never played
        module.Cell(1, 0, 0, 37, 0x00);
        // Guards the break in row 63: if the break and the pattern's natural end each moved on one
        // position, this note 49 would sound instead of note 37.
        module.Cell(2, 0, 0, 49, 0x00);
        Rig rig(module.bytes);
        rig.Ticks(c.row + 2);
        EXPECT_EQ(rig.NotesStruck(3), (std::vector<std::pair<int, int>>{{c.row + 1, 13}}))
            << c.fault;
        EXPECT_EQ(rig.NotesStruck(0), (std::vector<std::pair<int, int>>{{c.row + 2, 37}}))
            << c.fault;
    }
}

TEST(HscPlayer, APatternCutShortByTheEndOfTheModulePlaysOnlyTheRowsItHolds) {
    ModuleBuilder module(2);
    module.Orders({0, 1, 0xFF}).Cell(0, 0, 1, 0, kSpeed1);
    module.Cell(1, 2, 0, 13, 0).Cell(1, 5, 0, 25, 0);
    // The cut falls inside the last pattern, which the order list still names. Row 5 is held by
    // half, and a row that is not whole must not be played although its note was set above.
    module.bytes.resize(module.bytes.size() - HscPlayer::kPatternBytes + 5 * HscPlayer::kRowBytes +
                        HscPlayer::kRowBytes / 2);  // rows 0 to 4 and half of row 5
    Rig rig(module.bytes);
    rig.Ticks(130);
    // Pattern 1 starts on tick 65, so its row 2 is tick 67. The 130 ticks run past the pattern's
    // end, so note 25 had its chance to sound.
    EXPECT_EQ(rig.NotesStruck(0), (std::vector<std::pair<int, int>>{{67, 13}}));
}

TEST(HscPlayer, TheLastRowOfAModuleThatEndsOnAPatternBoundaryIsPlayed) {
    ModuleBuilder module(2);  // the file ends with pattern 1's row 63
    module.Orders({0, 1, 0xFF}).Cell(0, 0, 1, 0, kSpeed1);
    module.Cell(1, 63, 0, 13, 0);
    Rig rig(module.bytes);
    // Row 63 of pattern 1 falls on tick 64 + 64 = 128. A bounds check that is one byte too strict
    // would lose it.
    rig.Ticks(130);
    EXPECT_EQ(rig.NotesStruck(0), (std::vector<std::pair<int, int>>{{128, 13}}))
        << "the module's last row skipped";
}

// --- fade ----------------------------------------------------------------------------

TEST(HscPlayer, TheFadeScalesLevelsAndSwapsKeyScale) {
    struct Case {
        const char* fault;
        std::uint8_t connection, carrierByte, modulatorByte;
        int fadeTicks;  // level writes of the fadeTicks-th tick after the request; 0: no fade
        std::uint8_t carrier, modulator;
    };
    // The expected levels fit the level plus f 64ths of its distance to 63, rounded up: 10 at f =
    // 32 is 10 + 53 * 32 / 64 = 36.5, written as 37. The key scale in bits 6 and 7 is kept apart
    // from this sum, so CAh at f = 1 becomes 4Bh: scale 3 turned into 1, level 10 into 11.
    const std::vector<Case> cases = {
        {"carrier level 0 is written as f = 1", 0x00, 0, 0, 1, 1, 0},
        {"carrier level 0 is written as f = 32", 0x00, 0, 0, 32, 32, 0},
        {"level 10 at f = 1 is 11", 0x00, 10, 0, 1, 11, 0},
        {"level 10 at f = 32 is 37", 0x00, 10, 0, 32, 37, 0},
        {"after 63 fade ticks at 63", 0x00, 5, 0, 63, 63, 0},
        {"f stops at 63", 0x00, 5, 0, 80, 63, 0},
        {"an additive modulator fades too", 0x01, 10, 10, 1, 11, 11},
        {"a frequency-modulation modulator is written unchanged", 0x00, 10, 0x4A, 32, 37, 0x4A},
        {"key scale 1 is written as 3 even without fade", 0x00, 0x4A, 0x4A, 0, 0xCA, 0x4A},
        {"key scale 3 is written as 1", 0x00, 0xCA, 0xCA, 1, 0x4B, 0xCA},
        {"key scale 2 stays", 0x00, 0x8A, 0x8A, 1, 0x8B, 0x8A},
        {"an additive modulator swaps key scale", 0x01, 0x4A, 0xCA, 1, 0xCB, 0x4B},
    };
    for (const Case& c : cases) {
        ModuleBuilder module;
        module.Instrument(
            0, {0, 0, c.carrierByte, c.modulatorByte, 0, 0, 0, 0, c.connection, 0, 0, 0});
        Rig rig(module.bytes);
        rig.Ticks(2);
        if (c.fadeTicks > 0) {
            rig.player.FadeOut();
            rig.Ticks(c.fadeTicks);
        }
        // The fade is requested after tick 2, so its first step comes on tick 3. Without a fade
        // the levels are looked up on tick 1, because unchanged levels are not written on later
        // ticks.
        const int tick = c.fadeTicks > 0 ? 2 + c.fadeTicks : 1;
        EXPECT_EQ(rig.LastAt(kLevel + kCarrier[0], tick), c.carrier) << c.fault;
        EXPECT_EQ(rig.LastAt(kLevel + kModulator[0], tick), c.modulator) << c.fault;
    }
}

TEST(HscPlayer, FromSixtyThreeFadeTicksOnEveryHeardOperatorIsAtFullAttenuation) {
    ModuleBuilder module;
    // Odd channels are additive, even ones use frequency modulation. The modulators have key scale
    // 1, which tells the two apart at the end: swapped to 3 where heard, left at 1 where not.
    for (std::uint8_t k = 0; k < 9; ++k)
        module.Instrument(k, {0, 0, std::uint8_t(k * 7), std::uint8_t(0x40 | k * 3), 0, 0, 0, 0,
                              std::uint8_t(k % 2), 0, 0, 0});
    // These effects set the carriers to 0, 4, 8 and on to 32, so the fade has to work from levels
    // set by the song, not just from those of the instruments.
    for (std::uint8_t ch = 0; ch < 9; ++ch) module.Cell(0, 4, ch, 0, std::uint8_t(0xA0 + ch));
    Rig rig(module.bytes);
    rig.Ticks(9);  // the level effects of row 4 come on tick 9
    rig.player.FadeOut();
    // A fade that steps past 63 turns level-0 carriers (channel 0) loud again.
    constexpr int kFadeTicksChecked = 100;
    for (int fadeTick = 1; fadeTick <= kFadeTicksChecked; ++fadeTick) {
        rig.Ticks(1);
        if (fadeTick < HscPlayer::kFadeSteps) continue;
        const int tick = rig.chip.tick;
        for (int k = 0; k < 9; ++k) {
            // A tick without a level write counts as 0 and fails, so the levels must be written on
            // every tick of the fade, also after it has reached its end. The mask takes the key
            // scale away.
            EXPECT_EQ(rig.LastAt(kLevel + kCarrier[k], tick).value_or(0) & 0x3F, 63)
                << "channel " << k << " at fade tick " << fadeTick;
            const std::uint8_t modulator = rig.LastAt(kLevel + kModulator[k], tick).value_or(0);
            if (k % 2)
                EXPECT_EQ(modulator, 0xC0 | 63)
                    << "additive channel " << k << " at fade tick " << fadeTick;
            else
                EXPECT_EQ(modulator, 0x40 | k * 3)
                    << "modulation channel " << k << " at fade tick " << fadeTick;
        }
        EXPECT_EQ(rig.player.fade(), HscPlayer::kFadeSteps) << "fade tick " << fadeTick;
    }
}

// --- stop ----------------------------------------------------------------------------

TEST(HscPlayer, StopSilencesTheOperatorsThenClearsTheChipAndLaterTicksWriteNothing) {
    Rig rig(test::BusyModule());
    rig.Ticks(100);
    // Marks where the song's writes end, so the stop's own writes can be compared as a block of
    // their own.
    const std::size_t before = rig.chip.writes.size();
    std::array<std::uint8_t, 9> frequencyHigh{};  // the last written, key bit and all
    for (const Write& w : rig.chip.writes)
        if (w.reg >= kFreqHigh && w.reg < kFreqHigh + 9) frequencyHigh[w.reg - kFreqHigh] = w.value;
    // No tick of the song has this number; it stamps the writes that Stop makes outside any tick.
    rig.chip.tick = 1000;
    rig.player.Stop();
    // Full attenuation, the fastest release and every key off at its pitch come first: the
    // clear alone sets the levels loudest and the releases endless while notes sound.
    std::vector<Write> expected;
    // The loop covers all 22 operator offsets from 00h to 15h, the gaps between the groups
    // included.
    for (int op = 0; op < 0x16; ++op) expected.push_back({1000, std::uint8_t(0x40 + op), 0x3F});
    for (int op = 0; op < 0x16; ++op) expected.push_back({1000, std::uint8_t(0x80 + op), 0x0F});
    // The key bit is taken out of the last value written, so each note is let go at its own pitch;
    // writing 0 here would bend it while it dies away.
    for (int k = 0; k < 9; ++k)
        expected.push_back(
            {1000, std::uint8_t(kFreqHigh + k), std::uint8_t(frequencyHigh[k] & ~0x20)});
    expected.insert(expected.end(), {{1000, 0x01, 0x40}, {1000, 0x04, 0x00}, {1000, 0x08, 0x00}});
    for (int reg = 0x20; reg <= 0xDF; ++reg) expected.push_back({1000, std::uint8_t(reg), 0});
    EXPECT_EQ(std::vector<Write>(rig.chip.writes.begin() + before, rig.chip.writes.end()),
              expected);
    // The ticks may go on after the stop, and none of them may wake the chip again.
    rig.Ticks(10);
    EXPECT_EQ(rig.chip.writes.size(), before + expected.size());
}

TEST(HscPlayer, AModuleWithoutItsInstrumentTableAndOrderListIsNotPlayable) {
    // The argument is a size in bytes. One byte short of the first pattern means the order list is
    // incomplete, while a module of exactly this size has no pattern and is still accepted;
    // patterns it lacks play as empty rows.
    EXPECT_FALSE(HscPlayer::Playable(HscPlayer::kPatternsOffset - 1));
    EXPECT_TRUE(HscPlayer::Playable(HscPlayer::kPatternsOffset));
}

}  // namespace
}  // namespace tovel
