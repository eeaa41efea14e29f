// The generated music module and the compiler behind it: the file is laid out as the
// player reads it, its order list leads back, and the tune is long and varied enough for
// the intro; the notation compiles to the cells and records the player expects and
// faulty source is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "harness/test_machine.h"
#include "make_data/data_files.h"
#include "make_data/hsc_module.h"

namespace tovel {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The PC timer's input clock divided by its full 16-bit count, about 18.2 ticks a second; it turns
// the counted ticks into playing time.
constexpr double kTicksPerSecond = 1'193'182.0 / 65'536.0;

// Reads the file the build left in the data directory. A file that cannot be opened gives an empty
// vector, so the size must be checked before any offset is used.
Bytes BuiltModule() {
    std::ifstream in(std::filesystem::path(test::DataDirectory()) / art::kModuleFile,
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The module must reach at least kFirstPatternOffset, or the unsigned subtraction wraps to a huge
// count. An incomplete last pattern is rounded away.
std::size_t PatternCount(const Bytes& module) {
    return (module.size() - art::kFirstPatternOffset) / art::kPatternBytes;
}

// Points at a cell's two bytes: the note, then its effect or, after kNoteInstrument, an instrument
// number. A row is 18 bytes, nine channels of two, so row 1, channel 1 lies 20 bytes into its
// pattern. Nothing is bounds-checked; pattern must be below PatternCount.
const std::uint8_t* Cell(const Bytes& module, int pattern, int row, int channel) {
    return &module[art::kFirstPatternOffset + pattern * art::kPatternBytes + row * 18 +
                   channel * 2];
}

// The low six bits of bytes 2 and 3 are the carrier's and modulator's attenuation, where 63 is the
// quietest; the mask drops the key scale bits above them. Both must be 63 because an additive
// instrument sounds its modulator directly.
bool Silent(const Bytes& module, int instrument) {
    const std::uint8_t* record = &module[instrument * art::kInstrumentBytes];
    return (record[2] & 0x3F) == 63 && (record[3] & 0x3F) == 63;
}

// The positions of one pass through the order list, from 0 up to the entry that leads
// back; empty when no jump or restart comes within the 51 entries.
std::vector<int> OnePass(const Bytes& module) {
    std::vector<int> positions;
    for (int p = 0; p < art::kOrderEntries; ++p) {
        // Restart entries count as leading back too, since kOrderRestart is not below kOrderJump.
        // A list whose very first entry leads back also gives an empty result.
        if (module[art::kOrderOffset + p] >= art::kOrderJump) return positions;
        positions.push_back(p);
    }
    return {};
}

TEST(GeneratedModule, FollowsTheFormatAndLeadsBack) {
    const Bytes module = BuiltModule();
    EXPECT_EQ(module, art::DataFileBytes(art::kModuleFile))
        << "built file is stale or not reproducible";
    // Fatal, because everything below indexes the order list and the first pattern without further
    // size checks.
    ASSERT_GE(module.size(), art::kFirstPatternOffset + art::kPatternBytes);
    EXPECT_LT(module.size(), 65'536u);
    EXPECT_EQ((module.size() - art::kFirstPatternOffset) % art::kPatternBytes, 0u)
        << "whole patterns only";

    const std::vector<int> pass = OnePass(module);
    ASSERT_FALSE(pass.empty()) << "the order list must lead back within 51 entries";
    // The positions in a pass run from 0 without gaps, so its length is the index of the entry
    // that ended it.
    const std::uint8_t back = module[art::kOrderOffset + pass.size()];
    // Up to 0x80 + 48 the entry is a jump holding its target, so kOrderJump + 2 leads to position
    // 2; anything higher restarts at position 0.
    const int target = back <= 0x80 + 48 ? back - art::kOrderJump : 0;
    ASSERT_LT(module[art::kOrderOffset + target], art::kOrderJump)
        << "a jump must land on a pattern";

    // Record p is taken as the instrument channel p starts with, so the first nine records must be
    // audible even if no cell selects them.
    for (int p = 0; p < 9; ++p)
        EXPECT_FALSE(Silent(module, p)) << "channel " << p << " starts silent";
    std::set<int> changedTo;
    for (int position : pass) {
        const int pattern = module[art::kOrderOffset + position];
        // Fatal, since Cell would otherwise read beyond the module.
        ASSERT_LT(pattern, static_cast<int>(PatternCount(module))) << "position " << position;
        for (int row = 0; row < art::kPatternRows; ++row)
            for (int ch = 0; ch < art::kChannels; ++ch) {
                const std::uint8_t note = Cell(module, pattern, row, ch)[0];
                const bool valid =
                    note <= 0x60 || note == art::kNoteKeyOff || note == art::kNoteInstrument;
                EXPECT_TRUE(valid)
                    << "pattern " << pattern << " row " << row << " note " << int(note);
                if (note == art::kNoteInstrument)
                    changedTo.insert(Cell(module, pattern, row, ch)[1] & 0x7F);
            }
    }
    for (int instrument : changedTo) EXPECT_FALSE(Silent(module, instrument)) << instrument;
    // Records from 9 up are reached only by an instrument change, so those that no cell in the
    // pass names must be silent.
    for (int i = 9; i < art::kInstrumentSlots; ++i) {
        if (!changedTo.contains(i)) {
            EXPECT_TRUE(Silent(module, i)) << "unused instrument " << i;
        }
    }
}

// Plays one pass on paper: walks the rows in order, follows speed changes and pattern breaks, and
// adds up ticks while collecting what the tune uses.
TEST(GeneratedModule, IsAnIntroTuneThatDevelopsOverTheWholeIntro) {
    const Bytes module = BuiltModule();
    const std::vector<int> pass = OnePass(module);
    ASSERT_FALSE(pass.empty());
    // Ticks per row until the first speed effect. It is declared outside the loops because a speed
    // stays in force across patterns.
    int speed = 2;
    long ticks = 0;
    std::set<int> patterns, busyChannels, effectKinds;
    for (int position : pass) {
        const int pattern = module[art::kOrderOffset + position];
        patterns.insert(pattern);
        for (int row = 0; row < art::kPatternRows; ++row) {
            bool broken = false;
            for (int ch = 0; ch < art::kChannels; ++ch) {
                const std::uint8_t* cell = Cell(module, pattern, row, ch);
                if (cell[0] >= 1 && cell[0] <= 0x60) busyChannels.insert(ch);
                // The second byte here is an instrument number, which must not be mistaken for a
                // break, a speed or another effect.
                if (cell[0] == art::kNoteInstrument) continue;
                if (cell[1] == art::kEffectBreak) broken = true, effectKinds.insert(0);
                // The low digit is one less than the ticks per row: F5 gives 6.
                if ((cell[1] & 0xF0) == 0xF0) speed = (cell[1] & 0x0F) + 1;
                if (cell[1] >= 0x10) effectKinds.insert(cell[1] >> 4);
            }
            ticks += speed;  // the gap after a row is at the speed that row set
            // Leaves only after all channels of the row are read and its ticks are counted; the
            // pattern's remaining rows are not played.
            if (broken) break;
        }
    }
    // 105 seconds are about 1,912 ticks.
    EXPECT_GE(ticks / kTicksPerSecond, 105.0) << "one pass should carry the whole intro";
    EXPECT_GE(patterns.size(), 8u) << "sections, not one loop";
    EXPECT_GE(busyChannels.size(), 6u);
    for (int kind : {0x0, 0x1, 0x2, 0xC, 0xF})
        EXPECT_TRUE(effectKinds.contains(kind)) << "effect kind " << std::hex << kind << " unused";
}

// The smallest song that compiles: one track, played three times. The three order entries make 2
// the last valid loop position, and the two instruments leave record 2 onwards unused.
art::SongSource OneChannelSong(std::string track, int loopPosition = 0) {
    art::SongSource song;
    song.instruments = {{.name = "first"}, {.name = "second", .feedback = 3}};
    song.patterns = {{"p", {std::move(track)}}};
    song.order = {"p", "p", "p"};
    song.loopPosition = loopPosition;
    return song;
}

TEST(ModuleCompiler, WritesCellsAsThePlayerReadsThem) {
    struct Case {
        const char* fault;
        std::string token;
        std::uint8_t note, effect;
    };
    const std::vector<Case> cases = {
        {"an empty row is not all zeros", ".", 0x00, 0x00},
        {"notes do not start at 1", "C-0", 0x01, 0x00},
        {"the block is not the octave", "C-1", 0x0D, 0x00},
        {"the highest note is not 96", "B-7", 0x60, 0x00},
        {"sharps or effects misplaced", "A#4:C4", 4 * 12 + 10 + 1, 0xC4},
        {"key off is not 7Fh", "^", art::kNoteKeyOff, 0x00},
        {"an effect on an empty row is lost", ".:01", 0x00, 0x01},
        {"instrument changes name the wrong record", "@second", art::kNoteInstrument, 0x01},
    };
    for (const Case& c : cases) {
        // The leading note takes row 0 and gives slides something to bend, so the token lands on
        // row 1: bytes 18 and 19, with channel 1 starting at byte 20. The size check also shows
        // that a pattern ordered three times is stored once.
        const Bytes module = art::CompileModule(OneChannelSong("C-4 " + c.token));
        ASSERT_EQ(module.size(), art::kFirstPatternOffset + art::kPatternBytes) << c.fault;
        EXPECT_EQ(module[art::kFirstPatternOffset + 18], c.note) << c.fault;
        EXPECT_EQ(module[art::kFirstPatternOffset + 19], c.effect) << c.fault;
        EXPECT_EQ(module[art::kFirstPatternOffset + 20], 0) << c.fault << ": wrong channel";
    }
}

TEST(ModuleCompiler, WritesTheOrderListAndInstrumentRecords) {
    const Bytes restart = art::CompileModule(OneChannelSong("C-4"));
    EXPECT_EQ(Bytes(restart.begin() + art::kOrderOffset, restart.begin() + art::kOrderOffset + 4),
              (Bytes{0, 0, 0, art::kOrderRestart}));
    const Bytes jump = art::CompileModule(OneChannelSong("C-4", 2));
    EXPECT_EQ(jump[art::kOrderOffset + 3], art::kOrderJump + 2);
    // The byte just before the first pattern is the order list's last entry.
    EXPECT_EQ(jump[art::kFirstPatternOffset - 1], art::kOrderRestart)
        << "filler entries lead back too";

    const art::Instrument in{.name = "x",
                             .modulator = {.tremolo = true,
                                           .multiplier = 3,
                                           .keyScaleLevel = 1,
                                           .level = 20,
                                           .attack = 10,
                                           .decay = 4,
                                           .sustainLevel = 6,
                                           .release = 7,
                                           .waveform = 2},
                             .carrier = {.vibrato = true,
                                         .sustained = false,
                                         .keyScaleRate = true,
                                         .multiplier = 1,
                                         .level = 5,
                                         .attack = 15,
                                         .decay = 2,
                                         .sustainLevel = 3,
                                         .release = 9,
                                         .waveform = 1},
                             .feedback = 5,
                             .additive = true,
                             .fineTune = 3};
    // Carrier and modulator bytes alternate, carrier first. 0x51 is vibrato 0x40, key scale rate
    // 0x10 and multiplier 1; 0x54 is key scale level 1 in the top bits over level 20. The ninth
    // byte, 0x0B, is feedback 5 shifted left once plus the additive bit; the last holds fine tune
    // 3 in its high digit.
    const std::array<std::uint8_t, 12> expected = {0x51, 0xA3, 0x05, 0x54, 0xF2, 0xA4,
                                                   0x39, 0x67, 0x0B, 0x01, 0x02, 0x30};
    EXPECT_EQ(art::EncodeInstrument(in), expected);
    EXPECT_TRUE(std::equal(restart.begin() + 2 * 12, restart.begin() + 3 * 12,
                           art::EncodeInstrument({.name = "",
                                                  .modulator = {.level = 63, .attack = 0},
                                                  .carrier = {.level = 63, .attack = 0}})
                               .begin()))
        << "an unused instrument must be silent";
}

std::string EmptyRows(int rows) {
    std::string track;
    for (int i = 0; i < rows; ++i) track += ". ";
    return track;
}

TEST(ModuleCompiler, RefusesFaultySource) {
    struct Case {
        const char* fault;
        art::SongSource song;
        std::string said;  // what the message must name
    };
    art::SongSource noPattern = OneChannelSong("C-4");
    noPattern.order.push_back("missing");
    // In the wrapping slide, C-4 is row 0 and the seventh slide falls on row 7; naming that row
    // proves the six before it were accepted.
    const std::vector<Case> cases = {
        {"an unknown instrument", OneChannelSong("@nobody"), "no instrument '@nobody'"},
        {"a track longer than the pattern", OneChannelSong(EmptyRows(65)), "more than 64 rows"},
        {"a slide that wraps the low byte",
         OneChannelSong("C-4 .:2F .:2F .:2F .:2F .:2F .:2F .:2F"), "row 7: slide wraps"},
        {"a slide with no note to bend", OneChannelSong(".:12"), "slide without a note"},
        {"a note name that does not exist", OneChannelSong("H-4"), "bad note 'H-4'"},
        {"a block beyond 7", OneChannelSong("C-8"), "bad note 'C-8'"},
        {"an effect of one digit", OneChannelSong("C-4:C"), "two digits"},
        {"an order entry naming no pattern", noPattern, "no pattern 'missing'"},
        {"a loop position past the order list", OneChannelSong("C-4", 3), "loop position"},
    };
    for (const Case& c : cases) {
        try {
            art::CompileModule(c.song);
            ADD_FAILURE() << "accepted " << c.fault;
        } catch (const std::runtime_error& e) {
            // Matching the text keeps a case from passing because the source was refused for some
            // other reason.
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos)
                << c.fault << ": " << e.what();
        }
    }
}

}  // namespace
}  // namespace tovel
