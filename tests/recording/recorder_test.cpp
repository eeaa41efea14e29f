// Recordings of small programs on the test machine, read back with FFmpeg's decoders and
// compared with the frames the machine showed and the sound its chip made.
#include "recording/recorder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <fstream>

#include "display/display_image.h"
#include "display/sharp_scale.h"
#include "gfx/screen.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "machine/frames.h"
#include "recording/decoded_recording.h"

namespace tovel {
namespace {

using recording::Recorder;
using recording::RecorderSettings;

constexpr int kProgramFrames = 60;
constexpr int kToneOnFrame = 20;
constexpr int kToneOffFrame = 40;
constexpr int kRecolourFrame = 30;

void WriteChip(std::uint8_t reg, std::uint8_t value) {
    pc::PortOut(pc::kPortOplIndex, reg);
    pc::PortOut(pc::kPortOplData, value);
}

// Channel 0 as a plain sustained sine tone, keyed on or off.
void Tone(bool on) {
    if (on) {
        for (const auto& [reg, value] :
             std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0x20, 0x21},
                                                                {0x23, 0x21},
                                                                {0x40, 0x3F},
                                                                {0x43, 0x00},
                                                                {0x60, 0xF0},
                                                                {0x63, 0xF0},
                                                                {0x80, 0x0F},
                                                                {0x83, 0x0F},
                                                                {0xC0, 0x01},
                                                                {0xA0, 0x41}})
            WriteChip(reg, value);
    }
    WriteChip(0xB0, on ? 0x32 : 0x12);
}

// Stripes drawn over the frames, two frames in three changing the picture and the third
// showing it again, one colour changed through the DAC alone, and a tone in the middle.
void StripesProgram(int frames) {
    SetGraphicsMode();
    SetColor(1, 63, 0, 0);
    SetColor(2, 0, 40, 63);
    SetColor(3, 21, 42, 5);
    for (int f = 0; f < frames; ++f) {
        if (f % 3 != 2) {
            const auto x = static_cast<std::uint16_t>((f * 5) % pc::kScreenWidth);
            FillBox(x, static_cast<std::uint16_t>(f % 7), x + 4, 199,
                    static_cast<std::uint8_t>(1 + f % 3));
        }
        if (f == kToneOnFrame) Tone(true);
        if (f == kToneOffFrame) Tone(false);
        if (f == kRecolourFrame) SetColor(1, 0, 63, 17);
        WaitRetrace();
    }
    SetTextMode();
}

// The bytes a lossless recording must hold for a frame: blue, green, red, 0 per pixel.
std::vector<std::uint8_t> ExpectedPicture(const test::FrameKeeper::Frame& frame, int scale) {
    const int width = pc::kScreenWidth * scale;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * pc::kScreenHeight * scale * 4);
    for (int y = 0; y < pc::kScreenHeight * scale; ++y)
        for (int x = 0; x < width; ++x) {
            const auto rgb = frame.Rgb(x / scale, y / scale);
            std::uint8_t* p = &out[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = pc::Expand6To8(rgb[2]);
            p[1] = pc::Expand6To8(rgb[1]);
            p[2] = pc::Expand6To8(rgb[0]);
            p[3] = 0;
        }
    return out;
}

double Rms(const std::vector<std::int16_t>& stereo, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, stereo.size() / 2);
    for (std::size_t i = from; i < to; ++i) sum += double(stereo[2 * i]) * stereo[2 * i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

struct Recorded {
    pc::ProgramEnd end;
    test::FrameKeeper keeper;
    std::vector<std::int16_t> chipSound;  // the chip's own output over the recorded frames
    pc::Nanos firstFrame = 0, endTime = 0;
};

// Runs program with a recorder to path, and beside it a frame keeper and a second chip
// renderer that show what the recording should hold.
Recorded Record(const std::filesystem::path& path, const std::function<void()>& program,
                std::optional<int> scale = {}) {
    test::TestMachine tm;
    Recorded run;
    sound::ChipRenderer reference;
    tm.machine.AddObserver(&run.keeper);
    tm.machine.AddObserver(&reference);
    std::string error;
    // The final screen's frames after the end are a test of their own.
    auto recorder = Recorder::Create(
        {.path = path, .request = {.scale = scale}, .messages = nullptr, .finalScreenTime = 0},
        error);
    EXPECT_TRUE(recorder) << error;
    if (!recorder) return run;
    tm.machine.AddObserver(recorder.get());
    run.end = test::RunProgram(program);
    if (!run.keeper.frames.empty()) {
        run.firstFrame = run.keeper.frames.begin()->second.time;
        run.endTime = pc::VsyncStart(run.keeper.frames.rbegin()->first + 1);
        std::vector<std::int16_t> before;
        reference.RenderUntil(run.firstFrame, before);
        reference.RenderUntil(run.endTime, run.chipSound);
    }
    return run;
}

std::vector<std::string> FilesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(Recorder, LosslessRecordingHoldsEveryFrameExactlyWithTheChipsSound) {
    test::TempDirectory dir;
    const auto path = dir.path() / "run.mkv";
    const Recorded run = Record(path, [] { StripesProgram(kProgramFrames); });
    ASSERT_EQ(run.end.code, 0) << run.end.message;
    ASSERT_EQ(run.keeper.frames.size(), std::size_t{kProgramFrames});
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"run.mkv"}) << "no temporary left";

    const test::DecodedRecording decoded = test::DecodeRecording(path, {}, true);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.videoCodec, "ffv1");
    EXPECT_EQ(decoded.audioCodec, "flac");
    constexpr int kDefaultScale = 2;  // 640 x 400
    EXPECT_EQ(decoded.width, pc::kScreenWidth * kDefaultScale);
    EXPECT_EQ(decoded.height, pc::kScreenHeight * kDefaultScale);
    EXPECT_EQ(decoded.pixelFormat, AV_PIX_FMT_BGR0);
    ASSERT_EQ(decoded.frameSeconds.size(), run.keeper.frames.size()) << "one frame per VGA frame";

    // Matroska keeps time stamps to the millisecond and the frame duration to the nanosecond.
    EXPECT_NEAR(av_q2d(decoded.frameRate), pc::kFrameRateHz, 1e-5);
    EXPECT_NEAR(decoded.frameSeconds.size() / av_q2d(decoded.frameRate),
                pc::ToSeconds(run.endTime - run.firstFrame), 1e-5);
    EXPECT_EQ(decoded.width * decoded.sampleAspect.num * 3,
              decoded.height * decoded.sampleAspect.den * 4)
        << "shown at 4:3, each pixel 1.2 times as tall as wide";

    std::int64_t index = 0;
    for (const auto& [number, frame] : run.keeper.frames) {
        EXPECT_NEAR(decoded.frameSeconds[index], pc::ToSeconds(frame.time - run.firstFrame), 5e-4)
            << "frame " << index;
        EXPECT_TRUE(decoded.planes.at(index) == ExpectedPicture(frame, kDefaultScale))
            << "frame " << index << " differs from what the machine showed";
        ++index;
    }

    // The sound: the chip's own samples over exactly the recorded frames, tone and all.
    EXPECT_EQ(decoded.sampleRate, sound::kOplNativeRate);
    EXPECT_NEAR(decoded.audioStartSeconds, 0, 1e-3);
    ASSERT_EQ(decoded.stereo.size(), run.chipSound.size());
    EXPECT_TRUE(decoded.stereo == run.chipSound) << "the sound differs from the chip's";
    const double perFrame = sound::kOplNativeRate / pc::kFrameRateHz;
    const auto at = [&](int frame) { return static_cast<std::size_t>(frame * perFrame); };
    // The program keys the tone on and off as the retraces after frames 19 and 39 end.
    constexpr double kSilence = 10;  // the emulated chip's resting output is not quite zero
    EXPECT_LT(Rms(decoded.stereo, 0, at(kToneOnFrame - 1)), kSilence) << "silent before the tone";
    EXPECT_GT(Rms(decoded.stereo, at(kToneOnFrame), at(kToneOffFrame - 1)), 1000)
        << "the tone is heard while it plays";
    EXPECT_LT(Rms(decoded.stereo, at(kToneOffFrame + 1), at(kProgramFrames)), kSilence)
        << "silent once it is released";
}

TEST(Recorder, ScaledRecordingDrawsEachPixelAsABlock) {
    test::TempDirectory dir;
    const auto path = dir.path() / "run.mkv";
    constexpr int kScale = 3;
    const Recorded run = Record(
        path, [] { StripesProgram(12); }, kScale);
    ASSERT_EQ(run.end.code, 0);
    const test::DecodedRecording decoded = test::DecodeRecording(path, {11});
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, pc::kScreenWidth * kScale);
    EXPECT_EQ(decoded.height, pc::kScreenHeight * kScale);
    ASSERT_EQ(decoded.frameSeconds.size(), 12u);
    EXPECT_TRUE(decoded.planes.at(11) ==
                ExpectedPicture(run.keeper.frames.rbegin()->second, kScale));
}

TEST(Recorder, SharingRecordingIsH264AndAacInSquarePixelsAtTheExactFrameRate) {
    if (!avcodec_find_encoder_by_name("libx264")) GTEST_SKIP() << "no H.264 encoder";
    test::TempDirectory dir;
    const auto path = dir.path() / "run.mp4";
    const Recorded run = Record(path, [] { StripesProgram(kProgramFrames); });
    ASSERT_EQ(run.end.code, 0);
    const test::DecodedRecording decoded = test::DecodeRecording(path, {kProgramFrames - 1});
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.videoCodec, "h264");
    EXPECT_EQ(decoded.audioCodec, "aac");
    EXPECT_EQ(decoded.sampleRate, 48'000);
    ASSERT_EQ(decoded.frameSeconds.size(), run.keeper.frames.size());
    EXPECT_EQ(decoded.frameRate.num * pc::kDotsPerFrame, decoded.frameRate.den * pc::kDotClockHz);
    EXPECT_NEAR(decoded.frameSeconds.back(),
                pc::ToSeconds(run.keeper.frames.rbegin()->second.time - run.firstFrame), 1e-5);
    // Every VGA pixel a block of 5 x 6 square pixels.
    constexpr int kBlockWidth = 5, kBlockHeight = 6;
    EXPECT_EQ(decoded.width, pc::kScreenWidth * kBlockWidth);
    EXPECT_EQ(decoded.height, pc::kScreenHeight * kBlockHeight);
    EXPECT_EQ(decoded.sampleAspect.num, decoded.sampleAspect.den);
    // Lossy, but a flat area keeps its brightness (BT.709, limited range).
    const auto& frame = run.keeper.frames.rbegin()->second;
    const int x = pc::kScreenWidth / 2, y = 100;
    const auto rgb = frame.Rgb(x, y);
    const double expectedLuma =
        16 + 219 *
                 (0.2126 * pc::Expand6To8(rgb[0]) + 0.7152 * pc::Expand6To8(rgb[1]) +
                  0.0722 * pc::Expand6To8(rgb[2])) /
                 255;
    const int luma = decoded.planes.at(kProgramFrames -
                                       1)[(y * kBlockHeight + kBlockHeight / 2) * decoded.width +
                                          x * kBlockWidth + kBlockWidth / 2];
    EXPECT_NEAR(luma, expectedLuma, 6);
    const double seconds = pc::ToSeconds(run.endTime - run.firstFrame);
    EXPECT_NEAR(decoded.stereo.size() / 2 / 48'000.0, seconds, 2048 / 48'000.0);
}

// The scanned image of a text screen as blue, green, red, 0, scaled sharply to the size.
std::vector<std::uint8_t> ExpectedText(const pc::FrameView& frame, int scale) {
    std::vector<std::uint8_t> scanned(display::kLargestDisplayRgbBytes);
    const int width = display::RenderDisplay(frame, scanned);
    EXPECT_EQ(width, display::kTextScanWidth) << "a text screen scanned 9 dots a cell";
    const display::PixelArea size{pc::kScreenWidth * scale, pc::kScreenHeight * scale, 3};
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    display::SharpScale(scanned, {width, display::kDisplayHeight, 3}, rgb, size);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        out.insert(out.end(), {rgb[i + 2], rgb[i + 1], rgb[i], 0});
    return out;
}

TEST(Recorder, TextScreensAreFramesAndTheFinalScreenStaysAfterTheEnd) {
    constexpr int kTextFrames = 40;
    constexpr pc::Nanos kFinalScreen = pc::kNanosPerSecond;
    struct Case {
        const char* fault;
        int scale;
    };
    const std::vector<Case> cases = {
        {"the scanned text screen is not scaled sharply into the default size", 2},
        {"a text screen is not scaled sharply down to mode 13h's own size", 1},
        {"a text screen is not scaled sharply to a size that is no multiple of it", 3},
    };
    for (const Case& c : cases) {
        test::TempDirectory dir;
        const auto path = dir.path() / "text.mkv";
        test::TestMachine tm;
        test::FrameKeeper keeper;
        tm.machine.AddObserver(&keeper);
        std::string error;
        auto recorder = Recorder::Create({.path = path,
                                          .request = {.scale = c.scale},
                                          .messages = nullptr,
                                          .finalScreenTime = kFinalScreen},
                                         error);
        ASSERT_TRUE(recorder) << error;
        tm.machine.AddObserver(recorder.get());
        const pc::ProgramEnd end = test::RunProgram([] {
            pc::WriteLn("A text screen");
            pc::Write("and its cursor");
            for (int f = 0; f < kTextFrames; ++f) WaitRetrace();
        });
        ASSERT_EQ(end.code, 0);
        const std::int64_t lastShown = keeper.frames.rbegin()->first;
        const std::int64_t tail =
            pc::FramesStartedAt(pc::VsyncStart(lastShown) + kFinalScreen) - 1 - lastShown;
        // Decoded: a frame shown, then the final screen's last frame and the latest before
        // it with the cursor in the other phase.
        const std::int64_t first = keeper.frames.begin()->first;
        const std::int64_t shown = 10;
        const std::int64_t lastTail = lastShown + tail;
        std::int64_t cursorOff = lastTail;
        while (pc::CursorShown(cursorOff) == pc::CursorShown(lastTail)) --cursorOff;
        ASSERT_GT(cursorOff, lastShown);
        const test::DecodedRecording decoded =
            test::DecodeRecording(path, {shown, cursorOff - first, lastTail - first});
        ASSERT_TRUE(decoded.ok) << c.fault;
        EXPECT_EQ(decoded.width, pc::kScreenWidth * c.scale) << c.fault;
        ASSERT_EQ(decoded.frameSeconds.size(), static_cast<std::size_t>(lastTail - first + 1))
            << c.fault << ": every frame, then the final screen's";
        const auto& kept = keeper.frames.at(first + shown);
        EXPECT_TRUE(decoded.planes.at(shown) == ExpectedText(kept.View(first + shown), c.scale))
            << c.fault;
        for (const std::int64_t number : {cursorOff, lastTail})
            EXPECT_TRUE(decoded.planes.at(number - first) ==
                        ExpectedText(keeper.frames.rbegin()->second.View(number), c.scale))
                << c.fault << ": the final screen as frame " << number;
        EXPECT_NE(decoded.planes.at(cursorOff - first), decoded.planes.at(lastTail - first))
            << "the cursor blinks on the final screen";
    }
}

TEST(Recorder, FileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    test::TempDirectory dir;
    std::ofstream(dir.path() / "plain-file") << "x";
    std::filesystem::create_directory(dir.path() / "folder.mkv");
    struct Case {
        const char* fault;
        std::filesystem::path path;
        const char* says;
        recording::RecordingRequest request = {};
    };
    const std::vector<Case> cases = {
        {"an .mp4 scaled by a factor that gives no 4:3 square-pixel size",
         dir.path() / "run.mp4",
         "sized by --record-height",
         {.scale = 2}},
        {"an .mkv given a height that only an .mp4 takes",
         dir.path() / "run.mkv",
         "--record-height sizes an .mp4",
         {.height = 1080}},
        {"a .gif at a rate whose delays are not whole hundredths",
         dir.path() / "run.gif",
         "50 frames per second only",
         {.framesPerSecond = 60}},
        {"an unknown extension taken for some format", dir.path() / "run.avi",
         "unknown format '.avi' (use .mkv, .mp4 or .gif)"},
        {"no extension taken for some format", dir.path() / "run", "no file extension"},
        {"a missing directory found only at the end", dir.path() / "missing" / "run.mkv",
         "No such file or directory"},
        {"a file taken for a directory", dir.path() / "plain-file" / "run.mkv", "Not a directory"},
        {"a directory overwritten at the end", dir.path() / "folder.mkv", "is a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto recorder =
            Recorder::Create({.path = c.path, .request = c.request, .messages = nullptr}, error);
        EXPECT_FALSE(recorder) << c.fault;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << c.fault << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.fault << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.fault << ": one line";
    }
    auto names = FilesIn(dir.path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.mkv", "plain-file"})) << "nothing left";
}

TEST(Recorder, RunEndedByCtrlBreakLeavesTheShorterRecording) {
    test::TempDirectory dir;
    const auto path = dir.path() / "run.mkv";
    constexpr int kShown = 25;
    const Recorded run = Record(path, [] {
        SetGraphicsMode();
        SetColor(1, 63, 63, 63);
        Tone(true);
        for (int f = 0; f < kShown; ++f) {
            PutPixel(static_cast<std::uint16_t>(f), 10, 1);
            WaitRetrace();
        }
        pc::Machine::Current().RequestBreak();
        pc::Write("acted on here, still in mode 13h");
    });
    ASSERT_EQ(run.end.code, pc::kExitCtrlBreak);
    const test::DecodedRecording decoded = test::DecodeRecording(path);
    ASSERT_TRUE(decoded.ok) << "a complete file";
    EXPECT_EQ(decoded.frameSeconds.size(), run.keeper.frames.size());
    EXPECT_EQ(decoded.stereo.size(), run.chipSound.size());
}

TEST(Recorder, RunThatShowsNoPictureLeavesNoFile) {
    test::TempDirectory dir;
    const Recorded run = Record(dir.path() / "run.mkv", [] { pc::Write("text mode only"); });
    EXPECT_EQ(run.end.code, 0);
    EXPECT_TRUE(FilesIn(dir.path()).empty());
}

// Writes fail once the file reaches the limit, as on a full disk.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST(Recorder, FailedWriteEndsTheRunWithItsCodeAndRemovesTheFile) {
    test::TempDirectory dir;
    Recorded run;
    {
        const FileSizeLimit limit(64 * 1024);
        run = Record(dir.path() / "run.mkv", [] {
            SetGraphicsMode();
            for (int c = 0; c < 256; ++c)
                SetColor(static_cast<std::uint8_t>(c), c % 64, c / 4, (c * 7) % 64);
            for (int f = 0; f < 500; ++f) {
                for (std::uint8_t& pixel : pc::Screen())
                    pixel = static_cast<std::uint8_t>(pc::Random(256));
                WaitRetrace();
            }
        });
    }
    EXPECT_EQ(run.end.code, pc::kExitCannotRecord);
    EXPECT_LT(run.keeper.frames.size(), 500u) << "the run stops at the failure";
    EXPECT_TRUE(FilesIn(dir.path()).empty()) << "no partial file";
}

}  // namespace
}  // namespace tovel
