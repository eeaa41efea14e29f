// The .gif's frames coded on threads: the bytes are the ones coded on one thread, whatever
// the number of threads and of frames ahead, over many frames that change.
#include "recording/gif_frame_threads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "display/frame_image.h"
#include "recording/gif_encoder.h"

namespace recording {
namespace {

using display::kBytesPerPixel;  // the stage's bgr0

constexpr int kWidth = 40, kHeight = 24;
constexpr int kFrameHundredths = 2;
constexpr int kPictures = 150;
constexpr int kManyColoursEvery = 37;  // a picture of more colours than a frame holds
constexpr int kLongStillAt = 90;       // a still longer than one frame's delay holds
constexpr std::int64_t kLongStillFrames = 40'000;
constexpr int kSameAgainEvery = 11;  // a picture handed in again, merged
constexpr int kRepeatedEvery = 7;    // an output frame that repeats the one before

struct Step {
    std::vector<std::uint8_t> picture;  // empty: the last one repeated
    std::int64_t index;
};

// Pictures whose changed rectangles move about, of few colours and, now and then, of more
// than 256, with stills short and long, the same picture again and repeats.
std::vector<Step> ChangingPictures() {
    std::uint32_t state = 12345;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(kWidth) * kHeight * kBytesPerPixel);
    std::vector<Step> steps;
    std::int64_t index = 0;
    for (int n = 0; n < kPictures; ++n) {
        const bool manyColours = n % kManyColoursEvery == kManyColoursEvery - 1;
        const int left = static_cast<int>(next(kWidth)), top = static_cast<int>(next(kHeight));
        const int right = manyColours ? kWidth : left + 1 + static_cast<int>(next(kWidth - left));
        const int bottom = manyColours ? kHeight : top + 1 + static_cast<int>(next(kHeight - top));
        for (int y = manyColours ? 0 : top; y < bottom; ++y)
            for (int x = manyColours ? 0 : left; x < right; ++x) {
                std::uint8_t* pixel =
                    &picture[(static_cast<std::size_t>(y) * kWidth + x) * kBytesPerPixel];
                const std::uint32_t colour = manyColours ? next(1u << 24) : next(6) * 40;
                pixel[0] = static_cast<std::uint8_t>(colour);
                pixel[1] = static_cast<std::uint8_t>(colour >> 8);
                pixel[2] = static_cast<std::uint8_t>(colour >> 16);
            }
        steps.push_back({picture, index++});
        if (n % kSameAgainEvery == 0) steps.push_back({picture, index++});
        if (n % kRepeatedEvery == 0) steps.push_back({{}, index++});
        if (n == kLongStillAt) index += kLongStillFrames;
    }
    return steps;
}

// The whole file, its bytes taken after every call.
std::vector<std::uint8_t> Encode(const std::vector<Step>& steps,
                                 std::unique_ptr<GifFrameCoder> coder) {
    GifEncoder encoder(kWidth, kHeight, kFrameHundredths, std::move(coder));
    std::vector<std::uint8_t> file;
    const auto take = [&] {
        const std::vector<std::uint8_t> bytes = encoder.TakeBytes();
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    for (const Step& step : steps) {
        if (step.picture.empty())
            encoder.RepeatVideo(step.index);
        else
            encoder.WriteVideo(step.picture, step.index);
        take();
    }
    encoder.Finish();
    take();
    return file;
}

TEST(GifFrameThreads, TheBytesOfOneThread) {
    struct Case {
        const char* fault;
        int threads, framesAhead;
    };
    const Case cases[] = {
        {"one coding thread leaves a frame out or codes it over the wrong picture", 1, 1},
        {"frames coded at once appended in the order they were done", 4, 8},
        {"more threads than frames ahead take a frame twice", 8, 2},
        {"frames ahead beyond the threads appended before they are done", 2, 16},
    };
    const std::vector<Step> steps = ChangingPictures();
    const std::vector<std::uint8_t> alone = Encode(steps, nullptr);
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> threaded = Encode(
            steps, std::make_unique<GifFrameThreads>(kWidth, kHeight, c.threads, c.framesAhead));
        EXPECT_EQ(threaded.size(), alone.size()) << c.fault;
        EXPECT_TRUE(threaded == alone) << c.fault;
    }
}

TEST(GifFrameThreads, DroppedWithFramesWaitingEndsItsThreads) {
    // A recording that fails drops its encoder before the end: nothing waits for the frames.
    const std::vector<Step> steps = ChangingPictures();
    GifEncoder encoder(kWidth, kHeight, kFrameHundredths,
                       std::make_unique<GifFrameThreads>(kWidth, kHeight, 3, 6));
    for (const Step& step : steps)
        if (!step.picture.empty()) encoder.WriteVideo(step.picture, step.index);
}

}  // namespace
}  // namespace recording
