// The GIF writer: its frames' delays and rectangles read back from the file's own blocks,
// and a picture of more colours than a GIF frame holds decoded with FFmpeg.
#include "recording/gif_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "display/frame_image.h"
#include "harness/pcx_fixture.h"
#include "recording/decoded_recording.h"
#include "recording/gif_reader.h"

namespace recording {
namespace {

using display::kBytesPerPixel;  // the stage's bgr0

constexpr int kWidth = 16, kHeight = 10;
constexpr int kFrameHundredths = 2;

using Picture = std::vector<std::uint8_t>;

// A flat picture of one colour with, where given, a different pixel at (x, y).
Picture Flat(std::uint8_t shade, int x = -1, int y = -1) {
    Picture picture(static_cast<std::size_t>(kWidth) * kHeight * display::kBytesPerPixel, shade);
    if (x >= 0)
        picture[(static_cast<std::size_t>(y) * kWidth + x) * display::kBytesPerPixel] ^= 0xFF;
    return picture;
}

struct Block {
    int delay = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Block&) const = default;
};

// Each frame's delay and rectangle, from the file's blocks.
std::vector<Block> ReadFrames(const std::filesystem::path& path, bool& loops) {
    const tovel::test::GifFile gif = tovel::test::ReadGif(path);
    loops = gif.loops;
    std::vector<Block> frames;
    for (const tovel::test::GifFrame& f : gif.frames)
        frames.push_back({f.delay, f.left, f.top, f.width, f.height});
    EXPECT_EQ(gif.error, "");
    return frames;
}

TEST(GifWriter, DelaysInHundredthsAndTheRectangleThatChanged) {
    struct Step {
        Picture picture;  // empty: the last one again
        std::int64_t index;
    };
    struct Case {
        const char* fault;
        std::vector<Step> steps;
        std::vector<Block> expected;
    };
    const std::vector<Case> cases = {
        {"a repeated picture written as frames of its own",
         {{Flat(10), 0}, {{}, 1}, {{}, 2}, {Flat(20), 3}, {{}, 4}},
         {{6, 0, 0, kWidth, kHeight}, {4, 0, 0, kWidth, kHeight}}},
        {"a picture handed in again taken for a new one",
         {{Flat(10), 0}, {Flat(10), 1}, {Flat(10, 3, 4), 2}},
         {{4, 0, 0, kWidth, kHeight}, {2, 3, 4, 1, 1}}},
        {"the whole picture written where one pixel changed",
         {{Flat(10), 0}, {Flat(10, 15, 9), 1}, {Flat(10, 2, 1), 2}},
         {{2, 0, 0, kWidth, kHeight}, {2, 15, 9, 1, 1}, {2, 2, 1, 14, 9}}},
        {"a still longer than a frame's delay holds (655.35 s) cut short",
         {{Flat(10), 0}, {{}, 40'000}},
         {{65'535, 0, 0, kWidth, kHeight}, {80'002 - 65'535, 0, 0, 1, 1}}},
    };
    for (const Case& c : cases) {
        tovel::test::TempDirectory dir;
        const auto path = dir.path() / "clip.gif";
        std::string error;
        auto writer = GifWriter::Open(path, kWidth, kHeight, kFrameHundredths, error);
        ASSERT_TRUE(writer) << error;
        for (const Step& step : c.steps)
            ASSERT_TRUE(step.picture.empty() ? writer->RepeatVideo(step.index)
                                             : writer->WriteVideo(step.picture, step.index))
                << c.fault;
        ASSERT_TRUE(writer->Finish()) << c.fault << ": " << writer->error();
        bool loops = false;
        EXPECT_EQ(ReadFrames(path, loops), c.expected) << c.fault;
        EXPECT_TRUE(loops) << c.fault << ": loops for ever";
    }
}

TEST(GifWriter, MoreColoursThanAFrameHoldsKeepTheCommonestExactAndTheRestNearest) {
    // 100 colours twice each and 200 once, each of these one step of blue off a common one.
    constexpr int kSide = 20;
    Picture picture;
    std::vector<std::array<std::uint8_t, 3>> wanted;
    for (int i = 0; i < 400; ++i) {
        const int common = i < 200 ? i / 2 : (i - 200) / 2;
        const std::uint8_t red = static_cast<std::uint8_t>(common * 2), green = 50;
        const std::uint8_t blue = static_cast<std::uint8_t>(i < 200 ? 100 : 101 + (i % 2));
        wanted.push_back({red, green, blue});
        picture.insert(picture.end(), {blue, green, red, 0});
    }
    tovel::test::TempDirectory dir;
    const auto path = dir.path() / "colours.gif";
    std::string error;
    auto writer = GifWriter::Open(path, kSide, kSide, kFrameHundredths, error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->WriteVideo(picture, 0) && writer->Finish()) << writer->error();
    const tovel::test::DecodedRecording decoded = tovel::test::DecodeRecording(path, {0});
    ASSERT_TRUE(decoded.ok);
    const auto& plane = decoded.planes.at(0);
    std::set<std::uint32_t> colours;
    for (int i = 0; i < kSide * kSide; ++i) {
        const std::uint8_t* p = &plane[static_cast<std::size_t>(i) * 4];
        colours.insert(std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2]);
        if (i < 200) {
            EXPECT_EQ(p[2], wanted[i][0]) << "a common colour changed at " << i;
            EXPECT_EQ(p[0], wanted[i][2]) << "a common colour changed at " << i;
        }
        // A colour left out has a kept one at a squared distance of 4 at most (its common
        // colour, 1 or 2 steps of blue off, or a neighbour 2 steps of red off).
        const int red = p[2] - wanted[i][0], green = p[1] - wanted[i][1],
                  blue = p[0] - wanted[i][2];
        EXPECT_LE(red * red + green * green + blue * blue, 4) << "not the nearest at " << i;
    }
    EXPECT_EQ(colours.size(), 256u);
}

}  // namespace
}  // namespace recording
