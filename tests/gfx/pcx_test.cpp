// The PCX loader on files made here, byte by byte: the row-bounded decode, the palette
// behind the marker, the DOS errors and the files beyond the loader's limits. The scratch
// block is placed between poisoned guard blocks, so that AddressSanitizer (and, without
// it, the guards' fill pattern) sees any access outside the loader's three blocks.
#include "gfx/pcx.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"

namespace tovel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// count pixels of value as runs of at most 63, cut nowhere: callers keep them in a row.
Bytes Fill(int count, std::uint8_t value) {
    // A count over 63 is split greedily: Fill(320, 77) gives five pairs 255, 77 and then 197, 77,
    // so twelve bytes for one row. The last step takes count below zero, which ends the loop, and
    // a count of 0 gives no codes at all.
    Bytes codes;
    for (; count > 0; count -= 63) {
        codes.push_back(static_cast<std::uint8_t>(kPcxRunFlags + std::min(count, kPcxLongestRun)));
        codes.push_back(value);
    }
    return codes;
}

// Takes the left side by value, so a chain such as header + image + marker + palette passes its
// growing temporary along instead of altering a named operand.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A plain encoder: runs within each row, values of 192 and above always as runs.
Bytes Encode(const Bytes& pixels) {
    return test::EncodePcxRows(pixels);
}

// The left half changes by 7 from pixel to pixel, so neighbours differ and there is nothing to
// merge, while values such as 196 at x = 28, y = 0 need a run of one. The right half holds 160
// equal pixels per row, which exceeds the longest run of 63. One picture thus exercises literals,
// forced short runs and split runs.
Bytes TestPixels() {
    Bytes pixels(pc::kScreenBytes);
    for (int i = 0; i < pc::kScreenBytes; ++i) {
        const int x = i % pc::kScreenWidth, y = i / pc::kScreenWidth;
        pixels[i] = static_cast<std::uint8_t>(x < 160 ? (x * 7 + y * 13) % 256 : (y / 3) % 256);
    }
    return pixels;
}

// Stepping by 5 modulo 256 visits all 256 byte values before repeating, so low bits that the shift
// must drop and values near 255 both occur. Adjacent entries differ, which makes a palette read
// one byte off visible.
Bytes TestPalette8() {
    Bytes palette(pc::kDacBytes);
    for (int k = 0; k < pc::kDacBytes; ++k) palette[k] = static_cast<std::uint8_t>(k * 5 + 1);
    return palette;
}

// The expected palette for a file's 8-bit one. It uses the loader's own shift constant, so a wrong
// constant would cancel out here; the palette test below therefore checks six results against
// literal numbers.
Bytes Shifted(const Bytes& palette8) {
    Bytes palette(palette8.size());
    std::transform(palette8.begin(), palette8.end(), palette.begin(),
                   [](std::uint8_t v) { return static_cast<std::uint8_t>(v >> kPcxPaletteShift); });
    return palette;
}

Bytes PcxHeader() {
    return test::PcxHeader();
}

// Lays the parts out in file order: header, image codes, one marker byte, palette. The marker is a
// parameter so that a test can put another value in its place.
Bytes PcxFile(const Bytes& image, const Bytes& palette8, std::uint8_t marker = kPcxPaletteMarker) {
    return PcxHeader() + image + Bytes{marker} + palette8;
}

class TempDirectory {
  public:
    TempDirectory() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string, and the name it returns is the directory just created.
        std::string pattern = (std::filesystem::temp_directory_path() / "tovel-pcx-XXXXXX");
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDirectory() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& name, const Bytes& bytes) const {
        test::WriteFile(path_ / name, bytes);
    }

  private:
    std::filesystem::path path_;
};

// The caller's picture and palette and the hole the scratch block will take (the heap
// gives the first free block that fits), each behind and before a poisoned guard.
class GuardedBlocks {
  public:
    static constexpr std::uint32_t kGuardBytes = 256;
    static constexpr std::uint8_t kGuardFill = 0xA5;

    // The order of the calls makes the layout. The hole is freed after the guard behind it is
    // taken, so the scratch block has a guard on either side when the loader asks for the same
    // size. Guards are filled before they are poisoned, because a later write by the test itself
    // would be reported.
    GuardedBlocks() {
        guards_.push_back(pc::GetMem(kGuardBytes));
        picture = PictureBuffer(pc::GetMem(pc::kScreenBytes), pc::kScreenBytes);
        guards_.push_back(pc::GetMem(kGuardBytes));
        palette = Palette(pc::GetMem(pc::kDacBytes), pc::kDacBytes);
        guards_.push_back(pc::GetMem(kGuardBytes));
        std::uint8_t* hole = pc::GetMem(pc::kScreenBytes);
        guards_.push_back(pc::GetMem(kGuardBytes));
        pc::FreeMem(hole, pc::kScreenBytes);
        for (std::uint8_t* guard : guards_) {
            std::fill_n(guard, kGuardBytes, kGuardFill);
            ASAN_POISON_MEMORY_REGION(guard, kGuardBytes);
        }
    }
    // The poison marks addresses, not objects, so it has to be lifted before the machine's heap
    // memory is used for anything else. An instance must therefore go before its machine does, as
    // the declaration order in Load ensures.
    ~GuardedBlocks() {
        for (std::uint8_t* guard : guards_) ASAN_UNPOISON_MEMORY_REGION(guard, kGuardBytes);
    }
    // Each guard is opened for the comparison and poisoned again before the result is acted on, so
    // an early return leaves none readable. The fill shows writes that changed a byte; stray
    // reads, or a write of 0xA5 itself, show up through the poison alone.
    bool GuardsIntact() const {
        for (std::uint8_t* guard : guards_) {
            ASAN_UNPOISON_MEMORY_REGION(guard, kGuardBytes);
            const bool intact = std::all_of(guard, guard + kGuardBytes,
                                            [](std::uint8_t v) { return v == kGuardFill; });
            ASAN_POISON_MEMORY_REGION(guard, kGuardBytes);
            if (!intact) return false;
        }
        return true;
    }
    Bytes Picture() const { return {picture.begin(), picture.end()}; }
    Bytes PaletteBytes() const { return {palette.begin(), palette.end()}; }

    // Null until the constructor body assigns them: taking the memory in these initialisers would
    // place both blocks ahead of the first guard.
    PictureBuffer picture{static_cast<std::uint8_t*>(nullptr), pc::kScreenBytes};
    Palette palette{static_cast<std::uint8_t*>(nullptr), pc::kDacBytes};

  private:
    std::vector<std::uint8_t*> guards_;
};

// What remains of a load once its machine and heap are gone; the picture and palette are copies,
// so tests can compare them afterwards.
struct Loaded {
    pc::ProgramEnd end;
    Bytes picture;
    Bytes palette;
    bool guardsIntact = false;
    std::size_t blocksAfter = 0;  // heap blocks taken after the call
};

// Writes file under name and loads it on a fresh machine.
Loaded Load(const Bytes& file, const std::string& name = "pic.pcx") {
    // Declaration order matters here: the blocks need a current machine to allocate from, and
    // destruction in reverse lifts the poison before the machine goes and removes the directory
    // last.
    TempDirectory dir;
    dir.Write(name, file);
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = dir.path()});
    GuardedBlocks blocks;
    Loaded result;
    result.end = test::RunProgram([&] { LoadPcx(name, blocks.palette, blocks.picture); });
    result.picture = blocks.Picture();
    result.palette = blocks.PaletteBytes();
    result.guardsIntact = blocks.GuardsIntact();
    // Counted while blocks is still alive, so its six allocations are included and a scratch block
    // left behind would make seven.
    result.blocksAfter = tm.machine.heap().TakenBlocks();
    return result;
}

// The hole is not among them, as it was freed before the load.
constexpr std::size_t kCallerBlocks = 6;  // GuardedBlocks: four guards, picture, palette

// Rows of one colour, each encoded on its own.
Bytes PlainRows(int rows, std::uint8_t value = 1) {
    Bytes codes;
    // One Fill over all rows would not do: its sixth run would cover pixels 315 to 377 and cross a
    // row end, where the decoder cuts runs off. Encoding by row gives 12 bytes a row, 2,400 for a
    // whole picture.
    for (int r = 0; r < rows; ++r) codes = codes + Fill(pc::kScreenWidth, value);
    return codes;
}

Bytes Row(const Loaded& loaded, int y) {
    const auto start = loaded.picture.begin() + y * pc::kScreenWidth;
    return {start, start + pc::kScreenWidth};
}

// Builds expected pixels, not codes: {5, 9} means five pixels of colour 9. The counts should add
// up to 320, since the result is compared with a whole row.
Bytes RowOf(std::initializer_list<std::pair<int, std::uint8_t>> spans) {
    Bytes row;
    for (const auto& [count, value] : spans) row.insert(row.end(), count, value);
    return row;
}

TEST(LoadPcx, DecodesAWellFormedFileCompletely) {
    const Bytes pixels = TestPixels();
    const Bytes palette8 = TestPalette8();
    const Loaded loaded = Load(PcxFile(Encode(pixels), palette8));
    ASSERT_EQ(loaded.end.code, 0) << loaded.end.message;
    EXPECT_EQ(loaded.picture, pixels);
    EXPECT_EQ(loaded.palette, Shifted(palette8));
    EXPECT_TRUE(loaded.guardsIntact);
    EXPECT_EQ(loaded.blocksAfter, kCallerBlocks) << "the scratch block was not given back";
}

TEST(LoadPcx, DecodesEachCodeAsTheLoaderReadsIt) {
    // The spill case shows the row bound: after 315 pixels the pair 202, 9 asks for ten more, five
    // fill columns 315 to 319 and the other five are dropped. The next pair, 194, 5, then starts
    // at column 0 of row 1. The last case does the same in row 199, where the excess would land in
    // the guard behind the picture.
    struct Case {
        const char* fault;
        Bytes firstRows;  // codes of row 0 and, where given, row 1
        // Stated by hand because the number of rows cannot be read off the length of the codes.
        int rowsGiven;
        Bytes row0;
        Bytes row1;
        Bytes lastRow = {};  // codes of row 199; none: a plain row
        Bytes row199 = RowOf({{320, 1}});
    };
    const std::vector<Case> cases = {
        {"five runs of 63 and one of 5 do not make a row", Fill(320, 77), 1, RowOf({{320, 77}}),
         RowOf({{320, 1}})},
        {"a single pixel of 200 as the run 193, 200", Bytes{193, 200} + Fill(319, 4), 1,
         RowOf({{1, 200}, {319, 4}}), RowOf({{320, 1}})},
        {"a lone byte 200 is a run of 8 of the byte after it", Bytes{200, 9} + Fill(312, 4), 1,
         RowOf({{8, 9}, {312, 4}}), RowOf({{320, 1}})},
        {"a run of count 0 stores something", Bytes{192, 99} + Fill(320, 3), 1, RowOf({{320, 3}}),
         RowOf({{320, 1}})},
        {"a run passing column 319 spills into the next row",
         Fill(315, 2) + Bytes{202, 9} + Bytes{194, 5} + Fill(318, 6), 2, RowOf({{315, 2}, {5, 9}}),
         RowOf({{2, 5}, {318, 6}})},
        {"literal bytes below 192 are not single pixels", Bytes{0, 191, 17} + Fill(317, 8), 1,
         RowOf({{1, 0}, {1, 191}, {1, 17}, {317, 8}}), RowOf({{320, 1}})},
        {"a run passing column 319 of the last row writes past the picture",
         {},
         0,
         RowOf({{320, 1}}),
         RowOf({{320, 1}}),
         Fill(315, 2) + Bytes{202, 9},
         RowOf({{315, 2}, {5, 9}})},
    };
    for (const Case& c : cases) {
        const Bytes palette8 = TestPalette8();
        // Fills the picture up to 200 rows: 199 plain ones when one row is given, 198 for the
        // spill case, and 199 for the last case, which gives no first row but a last one.
        const int plainRows = pc::kScreenHeight - c.rowsGiven - (c.lastRow.empty() ? 0 : 1);
        const Loaded loaded =
            Load(PcxFile(c.firstRows + PlainRows(plainRows) + c.lastRow, palette8));
        ASSERT_EQ(loaded.end.code, 0) << c.fault << ": " << loaded.end.message;
        EXPECT_EQ(Row(loaded, 0), c.row0) << c.fault;
        EXPECT_EQ(Row(loaded, 1), c.row1) << c.fault;
        EXPECT_EQ(Row(loaded, 199), c.row199) << c.fault;
        // The palette's place depends on how many bytes the image used, so a code that consumed
        // one byte too many or too few shows here even if the rows look right.
        EXPECT_EQ(loaded.palette, Shifted(palette8)) << c.fault << ": palette misplaced";
        EXPECT_TRUE(loaded.guardsIntact) << c.fault;
    }
}

TEST(LoadPcx, FindsThePaletteByCountingThroughTheImage) {
    const Bytes image = PlainRows(pc::kScreenHeight, 3);
    Bytes palette8 = TestPalette8();
    // Values around the edges of the shift: 3 and 4 fall on either side of a step, and 252 and 255
    // both come out as 63.
    std::copy_n(Bytes{0, 3, 4, 128, 252, 255}.begin(), 6, palette8.begin());
    const Bytes expected = Shifted(palette8);
    ASSERT_EQ((Bytes{expected.begin(), expected.begin() + 6}), (Bytes{0, 0, 1, 32, 63, 63}));

    Bytes zeroHeader = PcxFile(image, palette8);
    std::fill_n(zeroHeader.begin(), kPcxHeaderBytes, 0);
    // Three stray bytes between image and marker. The loader passes over 40 as if it were the
    // marker and starts the palette at 80, so it reads 80, 120, the real marker and then the first
    // 765 palette bytes.
    const Bytes extra = {40, 80, 120};
    Bytes shiftedByExtra =
        Bytes(extra.begin() + 1, extra.end()) + Bytes{kPcxPaletteMarker} + palette8;
    // Two extra bytes, the marker and 768 palette bytes make 771; the last three lie beyond what
    // the loader reads.
    shiftedByExtra.resize(pc::kDacBytes);

    struct Case {
        const char* fault;
        Bytes file;
        Bytes palette;  // 8-bit values before the shift
    };
    const std::vector<Case> cases = {
        {"the marker's value is examined", PcxFile(image, palette8, 0xEE), palette8},
        {"the header is read", zeroHeader, palette8},
        {"the palette is taken from the file's end, not after the marker",
         PcxHeader() + image + extra + Bytes{kPcxPaletteMarker} + palette8, shiftedByExtra},
        {"trailing bytes after the palette move it", PcxFile(image, palette8) + Bytes(100, 0xFF),
         palette8},
    };
    for (const Case& c : cases) {
        const Loaded loaded = Load(c.file);
        ASSERT_EQ(loaded.end.code, 0) << c.fault << ": " << loaded.end.message;
        EXPECT_EQ(loaded.palette, Shifted(c.palette)) << c.fault;
        EXPECT_EQ(Row(loaded, 100), RowOf({{320, 3}})) << c.fault;
    }
}

TEST(LoadPcx, EndsWithTheErrorOfTheFailedStep) {
    const Bytes good = PcxFile(PlainRows(pc::kScreenHeight), TestPalette8());
    struct Case {
        const char* fault;
        std::string name;
        // Runs once the machine exists, because one case uses up that machine's file handles; the
        // others merely arrange the directory.
        std::function<void(const TempDirectory&)> prepare;
        int code;
        // The heap case leaves 8 bytes fewer than the scratch block needs and names a file that
        // does not exist. Getting the heap error rather than file-not-found proves that the memory
        // is requested first.
        std::uint32_t heapBytes = pc::Heap::kDefaultCapacity;
    };
    const std::vector<Case> cases = {
        {"a missing file", "none.pcx", [](const TempDirectory&) {}, pc::kDosFileNotFound},
        {"a missing directory", "none/pic.pcx", [](const TempDirectory&) {}, pc::kDosPathNotFound},
        {"a directory in place of the file", "pic.pcx",
         [](const TempDirectory& dir) {
             std::filesystem::create_directory(dir.path() / "pic.pcx");
         },
         pc::kDosAccessDenied},
        {"a file shorter than its header", "pic.pcx",
         [](const TempDirectory& dir) { dir.Write("pic.pcx", Bytes(100, 0)); },
         pc::kRunErrorReadPastEnd},
        {"no room for the scratch block, before the file is opened", "none.pcx",
         [](const TempDirectory&) {}, pc::kRunErrorHeapOverflow, pc::kScreenBytes - 8},
        {"every handle in use", "pic.pcx",
         [&](const TempDirectory& dir) {
             dir.Write("pic.pcx", good);
             for (int i = 0; i < pc::DosFiles::kMaxOpenFiles; ++i) pc::FileOpen("pic.pcx");
         },
         pc::kDosTooManyOpenFiles},
    };
    for (const Case& c : cases) {
        TempDirectory dir;
        test::TestMachine tm(
            pc::MachineConfig{.dataDirectory = dir.path(), .heapBytes = c.heapBytes});
        c.prepare(dir);
        // Plain vectors rather than machine heap blocks, so the caller's buffers take nothing from
        // a heap that one case makes deliberately small. The 0x5A fill shows whether a failed load
        // wrote to them.
        Bytes picture(pc::kScreenBytes, 0x5A);
        Bytes palette(pc::kDacBytes, 0x5A);
        const pc::ProgramEnd end = test::RunProgram([&] {
            LoadPcx(c.name, Palette(palette.data(), pc::kDacBytes),
                    PictureBuffer(picture.data(), pc::kScreenBytes));
        });
        EXPECT_EQ(end.code, c.code) << c.fault << ": " << end.message;
        // A heap overflow is exempt from having to name the file in its message.
        if (c.code != pc::kRunErrorHeapOverflow) {
            EXPECT_NE(end.message.find(c.name), std::string::npos)
                << c.fault << ": " << end.message;
        }
        EXPECT_EQ(picture, Bytes(pc::kScreenBytes, 0x5A)) << c.fault << ": picture touched";
        EXPECT_EQ(palette, Bytes(pc::kDacBytes, 0x5A)) << c.fault << ": palette touched";
    }
}

TEST(LoadPcx, FilesBeyondTheLimitsEndWithError100) {
    const Bytes palette8 = TestPalette8();
    const Bytes image = PlainRows(pc::kScreenHeight);
    // Header, image, marker and palette come to 128 + 2,400 + 769 = 3,297 bytes, so 60,831 zeros
    // pad the file to 64,128: the header plus a scratch block of 64,000.
    const Bytes atLimit = PcxFile(image, palette8) + Bytes(64128 - 128 - image.size() - 769, 0);
    ASSERT_EQ(atLimit.size(), 64128u);
    // Literal pixels up to column 315 of row 199, two runs of 0 and a run of 5 cut off:
    // the image data fill the scratch block to its last byte.
    const Bytes fullBlockCut = Bytes(pc::kScreenBytes - 5, 7) + Bytes{192, 7, 192, 7, 0xC5};
    // The 63,995 literals are 199 full rows and 315 pixels. The two empty runs use four bytes
    // without storing a pixel, so 0xC5 becomes byte 64,000 and its value byte would have to come
    // from the guard behind the scratch block.
    ASSERT_EQ(fullBlockCut.size(), std::size_t{pc::kScreenBytes});
    {
        const Loaded loaded = Load(atLimit);
        EXPECT_EQ(loaded.end.code, 0)
            << "a file of 64,128 bytes is within the limits: " << loaded.end.message;
        EXPECT_EQ(loaded.palette, Shifted(palette8));
    }

    struct Case {
        const char* fault;
        Bytes file;
        // A fragment the message must contain; rows in it count from 0, so data that stop after
        // ten whole rows end in row 10.
        std::string says;
    };
    // The palette distances are measured from the end of the file: with the marker and 700 bytes
    // present 68 are lacking, and with neither present 1 + 768 = 769.
    const std::vector<Case> cases = {
        {"one byte more than the scratch block holds", atLimit + Bytes{0}, "64129 bytes"},
        {"a picture of literal bytes too long for the block",
         PcxHeader() + Bytes(pc::kScreenBytes + 500, 7), "more than the 64128"},
        {"image data ending after 10 rows", PcxHeader() + PlainRows(10), "ends in row 10"},
        {"a run code whose value byte is missing",
         PcxHeader() + PlainRows(199) + Fill(300, 2) + Bytes{0xC5}, "ends in row 199"},
        {"a run code without its value byte, last of the last row and of a full scratch block",
         PcxHeader() + fullBlockCut, "ends in row 199"},
        {"a header and nothing else", PcxHeader(), "ends in row 0"},
        {"a palette cut short", PcxHeader() + image + Bytes{kPcxPaletteMarker} + Bytes(700, 9),
         "palette ends 68 bytes beyond"},
        {"no marker and palette at all", PcxHeader() + image, "palette ends 769 bytes beyond"},
    };
    for (const Case& c : cases) {
        // A name other than Load's default, so the message can match only if it carries the name
        // that was passed in.
        const Loaded loaded = Load(c.file, "kzo-bad.pcx");
        EXPECT_EQ(loaded.end.code, pc::kRunErrorReadPastEnd) << c.fault;
        EXPECT_NE(loaded.end.message.find("kzo-bad.pcx"), std::string::npos)
            << c.fault << ": " << loaded.end.message;
        EXPECT_NE(loaded.end.message.find(c.says), std::string::npos)
            << c.fault << ": " << loaded.end.message;
        // The error has to come before any access outside the blocks, so the guards are checked on
        // failed loads too.
        EXPECT_TRUE(loaded.guardsIntact) << c.fault;
    }
}

}  // namespace
}  // namespace tovel
