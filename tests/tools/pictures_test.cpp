// The five generated pictures: each file is the PCX subset the loader reads, within its
// limits, and loads to exactly the picture the generator drew; each keeps the colour
// rules of the scene that shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gfx/pcx.h"
#include "harness/test_machine.h"
#include "make_data/data_files.h"
#include "make_data/pcx_writer.h"
#include "make_data/pictures.h"

namespace tovel {
namespace {

using art::kPictureFiles;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBuiltFile(std::string_view name) {
    std::ifstream in(std::filesystem::path(test::DataDirectory()) / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int Word(const Bytes& file, std::size_t at) {
    return file[at] | file[at + 1] << 8;
}

// Walks the codes of every row as a strict reader would: false when a run crosses the end
// of a row or the data ends early; on success, where the image data ends.
bool WalkRows(const Bytes& file, std::size_t& end) {
    std::size_t s = kPcxHeaderBytes;
    for (int y = 0; y < art::kHeight; ++y) {
        int x = 0;
        while (x < art::kWidth) {
            if (s >= file.size()) return false;
            const std::uint8_t b = file[s];
            const int count = b >= kPcxRunFlags ? b - kPcxRunFlags : 1;
            s += b >= kPcxRunFlags ? 2 : 1;
            x += count;
        }
        if (x != art::kWidth) return false;
    }
    end = s;
    return true;
}

TEST(GeneratedPictures, AreTheLoadersPcxSubsetWithinItsLimits) {
    for (const art::PictureFile& picture : kPictureFiles) {
        SCOPED_TRACE(std::string(picture.name));
        const Bytes file = ReadBuiltFile(picture.name);
        ASSERT_GT(file.size(), kPcxHeaderBytes);
        EXPECT_LE(file.size(), kPcxLargestFileBytes) << "the loader reads at most 64,000 bytes";
        EXPECT_EQ(file, art::DataFileBytes(picture.name))
            << "built file is stale or not reproducible";

        // The header a PCX reader expects (the intro's loader skips it).
        EXPECT_EQ(file[0], 10);
        EXPECT_EQ(file[1], 5) << "version 5";
        EXPECT_EQ(file[2], 1) << "run-length encoded";
        EXPECT_EQ(file[3], 8) << "bits per pixel";
        EXPECT_EQ(Word(file, 4), 0);
        EXPECT_EQ(Word(file, 6), 0);
        EXPECT_EQ(Word(file, 8), 319);
        EXPECT_EQ(Word(file, 10), 199);
        EXPECT_EQ(file[65], 1) << "one plane";
        EXPECT_EQ(Word(file, 66), 320) << "bytes per line";

        std::size_t end = 0;
        ASSERT_TRUE(WalkRows(file, end)) << "a run crosses a row end";
        EXPECT_LE(end + 1 + pc::kDacBytes, kPcxLargestFileBytes)
            << "no room for marker and palette";
        ASSERT_EQ(file.size(), end + 1 + pc::kDacBytes)
            << "marker and palette must follow the image directly";
        EXPECT_EQ(file[end], kPcxPaletteMarker);
        for (std::size_t i = end + 1; i < file.size(); ++i)
            ASSERT_EQ(file[i] % 4, 0) << "palette byte " << i - end - 1 << " loses bits in 6-bit";
    }
}

TEST(GeneratedPictures, LoadToExactlyWhatTheGeneratorDrew) {
    for (const art::PictureFile& file : kPictureFiles) {
        SCOPED_TRACE(std::string(file.name));
        const art::Picture drawn = file.draw();
        test::TestMachine tm(pc::MachineConfig{.dataDirectory = test::DataDirectory()});
        Bytes pixels, palette;
        const pc::ProgramEnd end = test::RunProgram([&] {
            const PictureBuffer picture = TakePictureBuffer();
            const Palette colors = TakePalette();
            LoadPcx(file.name, colors, picture);
            pixels.assign(picture.begin(), picture.end());
            palette.assign(colors.begin(), colors.end());
        });
        ASSERT_EQ(end.code, 0) << end.message;
        EXPECT_EQ(pixels, drawn.pixels);
        Bytes expectedPalette;
        for (const art::Rgb& c : drawn.palette)
            for (int v : {c.r, c.g, c.b}) expectedPalette.push_back(static_cast<std::uint8_t>(v));
        EXPECT_EQ(palette, expectedPalette);
    }
}

TEST(GeneratedPictures, StaticScenePicturesUseOnlyTheSceneColours) {
    for (const auto draw : {art::DrawStaticLogo, art::DrawStaticFace}) {
        const art::Picture p = draw();
        std::map<int, int> used;
        for (int y = 0; y < kStaticAreaHeight; ++y)
            for (int x = 0; x < kStaticAreaWidth; ++x) ++used[p.At(x, y)];
        for (const auto& [color, count] : used) {
            const bool allowed = color <= kStaticYellow ||
                                 (color >= kStaticFirstFlicker && color <= kStaticLastFlicker);
            EXPECT_TRUE(allowed) << "colour " << color << " on " << count << " pixels";
        }
        // Something to see: yellow shapes, black rims and static showing through.
        EXPECT_GT(used[kStaticYellow], 1000);
        EXPECT_GT(used[kStaticBlack], 500);
        EXPECT_GT(used[kStaticClear], 5000);
    }
}

TEST(GeneratedPictures, TelevisionFramesTheScrollWindowWithTheRampColours) {
    const art::Picture p = art::DrawTvSet();
    int rampOutside = 0;
    std::set<int> rampUsed;
    for (int y = 0; y < art::kHeight; ++y)
        for (int x = 0; x < art::kWidth; ++x) {
            const int c = p.At(x, y);
            const bool inWindow =
                x >= kScrollLeft && x <= kScrollRight && y >= kScrollTop && y <= kScrollBottom;
            if (c >= kScrollRampFirst && c < kScrollRampFirst + kScrollRampCount && !inWindow) {
                ++rampOutside;
                rampUsed.insert(c);
            }
        }
    EXPECT_GT(rampOutside, 500) << "the frame should light up with the text's ramp";
    EXPECT_GE(rampUsed.size(), 5u);
    // The rim touches the window on all four sides, so the text sits in a lit frame.
    for (const auto& [x, y] : {std::pair{kScrollLeft - 1, 110},
                               {kScrollRight + 1, 110},
                               {150, kScrollTop - 1},
                               {150, kScrollBottom + 1}}) {
        const int c = p.At(x, y);
        EXPECT_TRUE(c >= kScrollRampFirst && c < kScrollRampFirst + kScrollRampCount)
            << "(" << x << ", " << y << ") has colour " << c;
    }
}

// Colour 0 is what the screen shows around these pictures' scenes: the block wipe ends
// on the title's colour 0, and the birthday picture is revealed over its own.
TEST(GeneratedPictures, ColourZeroIsTheDarkBackground) {
    for (const auto draw : {art::DrawTitle, art::DrawBirthday}) {
        const art::Picture p = draw();
        int zeros = 0;
        for (std::uint8_t c : p.pixels) zeros += c == 0;
        EXPECT_GT(zeros, art::kWidth * art::kHeight / 20) << "colour 0 is the background";
        const art::Rgb zero = p.palette[0];
        EXPECT_LE(zero.r + zero.g + zero.b, 16) << "a dark background to wipe to and reveal on";
    }
}

}  // namespace
}  // namespace tovel
