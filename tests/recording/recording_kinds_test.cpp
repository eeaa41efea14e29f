// Short clips of the intro recorded by the tovel executable in each kind, read back with
// ffprobe as a video site reads them, and decoded frame by frame against the frames of a
// headless run of the same intro at each output frame's moment.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "display/display_image.h"
#include "display/sharp_scale.h"
#include "harness/command.h"
#include "harness/pcx_fixture.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "machine/frames.h"
#include "recording/decoded_recording.h"
#include "recording/gif_reader.h"
#include "recording/recorded_clip.h"

namespace tovel {
namespace {

namespace fs = std::filesystem;

// A stretch of the picture scene: fades, so that a frame taken at the wrong moment shows.
constexpr double kClipFrom = 20, kClipTo = 21.5;
constexpr double kLoadingScreen = 0.3;  // text mode
constexpr double kStillPicture = 22;    // a picture held for about four seconds
// The default .gif: the VGA's scanned image in 640 x 400 with its rows repeated 6:5, to 4:3.
constexpr int kGifWidth = 640, kGifHeight = 480;

std::string Record(const fs::path& path, const std::string& options, double from, double to) {
    return test::RecordClip(path, options, from, to);
}

// ffprobe's view of the file, as "streams.stream.0.codec_name" -> "h264".
std::map<std::string, std::string> Probe(const fs::path& path) {
    const std::string output =
        test::RunCommand("ffprobe -v error -count_frames -show_streams -show_format -of flat " +
                         path.string())
            .output;
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < output.size()) {
        const std::size_t end = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        fields[line.substr(0, equals)] = value;
    }
    return fields;
}

// The top-level boxes of an MP4 file, in order.
std::vector<std::string> TopLevelBoxes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::string> boxes;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        std::uint64_t size = 0;
        for (int i = 0; i < 4; ++i) size = size << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        boxes.push_back(bytes.substr(at + 4, 4));
        if (size < 8) break;
        at += size;
    }
    return boxes;
}

// The greatest gap between key frames, in seconds, and whether every key frame is an
// IDR picture (a closed group: nothing after it refers to a picture before it).
struct KeyFrames {
    double longestGapSeconds = 0;
    double firstSeconds = 0, lastSeconds = 0;
    bool allIdr = true;
    int count = 0;
};

KeyFrames KeyFramesOf(const fs::path& path) {
    KeyFrames keys;
    double last = 0;
    test::ForEachVideoPacket(path, [&](const AVStream& video, const AVPacket& packet) {
        if (!(packet.flags & AV_PKT_FLAG_KEY)) return;
        const double seconds = static_cast<double>(packet.pts) * av_q2d(video.time_base);
        if (keys.count > 0)
            keys.longestGapSeconds = std::max(keys.longestGapSeconds, seconds - last);
        else
            keys.firstSeconds = seconds;
        last = keys.lastSeconds = seconds;
        ++keys.count;
        // Length-prefixed NAL units: an IDR slice is type 5.
        bool idr = false;
        for (int at = 0; at + 4 < packet.size;) {
            const std::uint32_t length =
                std::uint32_t{packet.data[at]} << 24 | std::uint32_t{packet.data[at + 1]} << 16 |
                std::uint32_t{packet.data[at + 2]} << 8 | packet.data[at + 3];
            idr = idr || (packet.data[at + 4] & 0x1F) == 5;
            at += 4 + static_cast<int>(length);
        }
        keys.allIdr = keys.allIdr && idr;
    });
    return keys;
}

// Output frames of a clip: at the VGA's rate the VGA frames that start within it, at a
// fixed rate one every 1 / rate seconds from its start.
std::int64_t FramesIn(double from, double to, int rate) {
    const pc::Nanos start = pc::FromSeconds(from), end = pc::FromSeconds(to);
    if (rate == 0) {
        const std::int64_t first = pc::FramesStartedAt(start - 1);  // at or after start
        return pc::FramesStartedAt(end - 1) - first;
    }
    return static_cast<std::int64_t>(std::ceil((to - from) * rate - 1e-9));
}

TEST(RecordingKinds, EachKindIsWhatPlayersAndSitesTake) {
    if (!avcodec_find_encoder_by_name("libx264")) GTEST_SKIP() << "no H.264 encoder";
    struct Case {
        const char* fault;
        const char* file;
        std::string options;
        double seconds;                               // the clip's length
        int rate;                                     // 0: the VGA's own
        std::map<std::string, std::string> expected;  // ffprobe's fields
        double from = kClipFrom;
        std::int64_t mostPictures = 0;  // .mp4: coded pictures at most; 0: one a frame
    };
    const std::map<std::string, std::string> kSharing = {
        {"streams.stream.0.codec_name", "h264"},
        {"streams.stream.0.profile", "High"},
        {"streams.stream.0.pix_fmt", "yuv420p"},
        {"streams.stream.0.color_range", "tv"},
        {"streams.stream.0.color_space", "bt709"},
        {"streams.stream.0.color_transfer", "bt709"},
        {"streams.stream.0.color_primaries", "bt709"},
        {"streams.stream.0.sample_aspect_ratio", "1:1"},
        {"streams.stream.0.display_aspect_ratio", "4:3"},
        {"streams.stream.1.codec_name", "aac"},
        {"streams.stream.1.profile", "LC"},
        {"streams.stream.1.sample_rate", "48000"},
        {"streams.stream.1.channels", "2"},
    };
    const auto sharing = [&](int width, int height, const char* rate) {
        auto fields = kSharing;
        fields["streams.stream.0.width"] = std::to_string(width);
        fields["streams.stream.0.height"] = std::to_string(height);
        fields["streams.stream.0.r_frame_rate"] = rate;
        return fields;
    };
    const std::vector<Case> cases = {
        {"the default .mp4 is not square pixels at 4:3, each VGA pixel 5 x 6", "a.mp4", "", 0.5, 0,
         sharing(1600, 1200, "125875/1796")},
        {"--record-fps 60 is not 60 frames a second", "b.mp4", "--record-fps 60", 0.5, 60,
         sharing(1600, 1200, "60/1")},
        {"--record-fps 50 is not 50 frames a second", "c.mp4",
         "--record-fps 50 --record-height 1080", 0.5, 50, sharing(1440, 1080, "50/1")},
        {"--record-fps 30 is not 30 frames a second", "d.mp4",
         "--record-fps 30 --record-height 1440", 0.5, 30, sharing(1920, 1440, "30/1")},
        {"2160 lines are not 4:3", "e.mp4", "--record-height 2160", 0.2, 0,
         sharing(2880, 2160, "125875/1796")},
        {"2400 lines are not 4:3", "f.mp4", "--record-height 2400", 0.2, 0,
         sharing(3200, 2400, "125875/1796")},
        {"the lossless .mkv lost its pixels or its shape (640 x 400 by default)",
         "g.mkv",
         "",
         1,
         0,
         {{"streams.stream.0.codec_name", "ffv1"},
          {"streams.stream.0.pix_fmt", "bgr0"},
          {"streams.stream.0.width", "640"},
          {"streams.stream.0.height", "400"},
          {"streams.stream.0.sample_aspect_ratio", "5:6"},
          {"streams.stream.0.display_aspect_ratio", "4:3"},
          {"streams.stream.1.codec_name", "flac"},
          {"streams.stream.1.sample_rate", "49716"}}},
        {"a lossless .mkv at 60 frames a second and mode 13h's own size",
         "h.mkv",
         "--record-fps 60 --record-scale 1",
         1,
         60,
         {{"streams.stream.0.codec_name", "ffv1"},
          {"streams.stream.0.width", "320"},
          {"streams.stream.0.height", "200"},
          {"streams.stream.0.r_frame_rate", "60/1"}}},
        {"the .gif does not show at 4:3, 640 x 480, at 50 frames a second",
         "i.gif",
         "",
         1,
         50,
         {{"streams.stream.0.codec_name", "gif"},
          {"streams.stream.0.width", "640"},
          {"streams.stream.0.height", "480"},
          {"format.nb_streams", "1"}}},
        {"a .gif at --record-scale 1 is not mode 13h's own width at 4:3",
         "j.gif",
         "--record-scale 1",
         0.5,
         50,
         {{"streams.stream.0.width", "320"}, {"streams.stream.0.height", "240"}}},
        {"960 lines are not 4:3 within 1280 x 1024", "n.mp4", "--record-height 960", 0.5, 0,
         sharing(1280, 960, "125875/1796")},
        {"480 lines are not 4:3", "o.mp4", "--record-height 480 --record-fps 30", 0.5, 30,
         sharing(640, 480, "30/1")},
        {"a file for X is not at most 1280 x 1024 at 60 frames a second", "p.mp4", "--record-for x",
         0.5, 60, sharing(1280, 960, "60/1")},
        {"a file for a chat is not 960 lines at 60 frames a second", "q.mp4",
         "--record-for discord", 0.5, 60, sharing(1280, 960, "60/1")},
        {"the loading screen's 720 x 400 not sized and sampled as pictures are", "k.mp4",
         "--record-fps 60", 0.5, 60, sharing(1600, 1200, "60/1"), kLoadingScreen},
        {"a still picture coded again at every frame, or without a key frame each second", "m.mp4",
         "", 3, 0, sharing(1600, 1200, "125875/1796"), kStillPicture,
         33},  // the first 30 frames, a key frame at each second, the last frame
        {"the loading screen's 720 x 400 not sized as the pictures in a .gif",
         "l.gif",
         "",
         0.5,
         50,
         {{"streams.stream.0.width", "640"}, {"streams.stream.0.height", "480"}},
         kLoadingScreen},
        {"the loading screen's 720 x 400 not scaled into the .mkv's 640 x 400 at 4:3",
         "r.mkv",
         "",
         0.5,
         0,
         {{"streams.stream.0.width", "640"},
          {"streams.stream.0.height", "400"},
          {"streams.stream.0.sample_aspect_ratio", "5:6"}},
         kLoadingScreen},
    };
    test::TempDirectory dir;
    for (const Case& c : cases) {
        const fs::path path = dir.path() / c.file;
        const std::string failed = Record(path, c.options, c.from, c.from + c.seconds);
        ASSERT_EQ(failed, "") << c.fault;
        auto fields = Probe(path);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(fields[key], value) << c.fault << ": " << key;
        const double frameSeconds = c.rate ? 1.0 / c.rate : 1.0 / pc::kFrameRateHz;
        const std::int64_t frames = FramesIn(c.from, c.from + c.seconds, c.rate);
        const double duration = static_cast<double>(frames) * frameSeconds;
        EXPECT_NEAR(std::stod(fields["format.duration"]), duration, frameSeconds / 2)
            << c.fault << ": the duration to the frame";
        // A GIF and an .mkv keep a frame that repeats as one frame that lasts longer.
        if (fs::path(c.file).extension() == ".gif") continue;
        if (fs::path(c.file).extension() == ".mkv") {
            EXPECT_LT(std::stoll(fields["streams.stream.0.nb_read_frames"]), frames)
                << c.fault << ": a picture that repeats written again";
            continue;  // Matroska gives no stream times
        }
        // A picture that repeats is not coded again: the one before lasts longer, each
        // frame still at its moment on the grid of the nominal rate.
        EXPECT_LE(std::stoll(fields["streams.stream.0.nb_read_frames"]),
                  c.mostPictures ? c.mostPictures : frames)
            << c.fault << ": pictures coded";
        const test::DecodedRecording decoded = test::DecodeRecording(path);
        ASSERT_EQ(decoded.frameSeconds.size(), static_cast<std::size_t>(frames))
            << c.fault << ": the frames shown";
        for (std::size_t k = 0; k < decoded.frameSeconds.size(); ++k)
            ASSERT_NEAR(decoded.frameSeconds[k], static_cast<double>(k) * frameSeconds, 1e-4)
                << c.fault << ": frame " << k << " off its moment";
        EXPECT_NEAR(std::stod(fields["streams.stream.0.duration"]), duration, frameSeconds / 2)
            << c.fault << ": the pictures' duration to the frame";
        EXPECT_NEAR(std::stod(fields["streams.stream.1.duration"]), duration, 0.03)
            << c.fault << ": the sound as long as the pictures";
        const auto boxes = TopLevelBoxes(path);
        const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
        const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
        EXPECT_TRUE(moov < mdat && mdat != boxes.end()) << c.fault << ": the index first";
        const KeyFrames keys = KeyFramesOf(path);
        EXPECT_LE(keys.longestGapSeconds, 1.0) << c.fault << ": a key frame every second";
        EXPECT_EQ(keys.firstSeconds, 0) << c.fault << ": a key frame first";
        EXPECT_LE(duration - keys.lastSeconds, 1.0)
            << c.fault << ": a key frame in the last second";
        EXPECT_TRUE(keys.allIdr) << c.fault << ": each group of pictures closed";
    }
}

// The frames a headless run of the intro shows at these moments, by VGA frame number.
test::FrameKeeper FramesOnShowAt(const std::vector<pc::Nanos>& moments) {
    std::vector<std::int64_t> numbers;
    for (pc::Nanos t : moments)
        for (int d = -1; d <= 1; ++d) numbers.push_back(pc::FramesStartedAt(t) - 1 + d);
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = test::DataDirectory()});
    test::FrameKeeper keeper(numbers);
    tm.machine.AddObserver(&keeper);
    test::RunProgram(RunIntro);
    tm.machine.RemoveObserver(&keeper);
    return keeper;
}

std::vector<pc::Nanos> Moments(double from, std::int64_t count, int rate) {
    std::vector<pc::Nanos> moments;
    for (std::int64_t k = 0; k < count; ++k)
        moments.push_back(pc::FromSeconds(from) + (k * pc::kNanosPerSecond + rate - 1) / rate);
    return moments;
}

TEST(RecordingKinds, GifClipHoldsExactlyTheFrameOnShowAtEveryMoment) {
    test::TempDirectory dir;
    const fs::path path = dir.path() / "clip.gif";
    ASSERT_EQ(Record(path, "", kClipFrom, kClipTo), "");
    constexpr int kRate = 50;
    const std::int64_t count = FramesIn(kClipFrom, kClipTo, kRate);
    const auto moments = Moments(kClipFrom, count, kRate);
    const test::FrameKeeper shown = FramesOnShowAt(moments);
    const test::DecodedRecording decoded = test::DecodeRecording(path, {}, true);
    ASSERT_TRUE(decoded.ok);
    ASSERT_FALSE(decoded.frameSeconds.empty());
    EXPECT_LT(decoded.frameSeconds.size(), static_cast<std::size_t>(count))
        << "frames that repeat are one frame that lasts longer";
    std::size_t decodedFrame = 0;
    std::set<std::uint64_t> distinct;
    for (std::int64_t k = 0; k < count; ++k) {
        // The decoded frame whose time covers moment k, in hundredths.
        const double at = static_cast<double>(k) / kRate;
        while (decodedFrame + 1 < decoded.frameSeconds.size() &&
               decoded.frameSeconds[decodedFrame + 1] <= at + 1e-6)
            ++decodedFrame;
        const auto& frame = shown.frames.at(pc::FramesStartedAt(moments[k]) - 1);
        const auto& plane = decoded.planes.at(static_cast<std::int64_t>(decodedFrame));
        ASSERT_EQ(plane.size(), std::size_t{kGifWidth} * kGifHeight * 4);
        int wrong = 0;
        for (int y = 0; y < kGifHeight; ++y)
            for (int x = 0; x < kGifWidth; ++x) {
                // Each VGA pixel 2 columns wide, each of its rows 2 or 3 (2.4 on average).
                const auto rgb =
                    frame.Rgb(x * pc::kScreenWidth / kGifWidth, y * pc::kScreenHeight / kGifHeight);
                const std::uint8_t* p = &plane[(y * kGifWidth + x) * 4];
                wrong += p[0] != pc::Expand6To8(rgb[2]) || p[1] != pc::Expand6To8(rgb[1]) ||
                         p[2] != pc::Expand6To8(rgb[0]);
            }
        EXPECT_EQ(wrong, 0) << "pixels differ at moment " << k;
        distinct.insert(frame.pixels.size() ^
                        std::hash<std::string>{}(std::string(frame.dac.begin(), frame.dac.end())));
    }
    EXPECT_GT(distinct.size(), 10u) << "the clip shows a fade, not a still";
}

// What a moment shows in the default .gif, blue, green, red, opaque per pixel: the VGA's
// scanned image in 640 x 400 (a picture's pixels 2 x 2, a text screen's 720 x 400 dots
// scaled sharply into it, each 9-dot cell 8 columns), its rows repeated 6:5.
constexpr std::uint8_t kOpaque = 0xFF;
std::vector<std::uint8_t> ExpectedGifPlane(const test::FrameKeeper::Frame& frame,
                                           std::int64_t number) {
    constexpr int kRgb = display::kDisplayDotBytes;
    std::vector<std::uint8_t> scanned(display::kLargestDisplayRgbBytes);
    const int width = display::RenderDisplay(frame.View(number), scanned);
    std::vector<std::uint8_t> rgb(std::size_t{kGifWidth} * display::kDisplayHeight * kRgb);
    display::SharpScale(scanned, {width, display::kDisplayHeight, kRgb}, rgb,
                        {kGifWidth, display::kDisplayHeight, kRgb});
    std::vector<std::uint8_t> plane;
    for (int y = 0; y < kGifHeight; ++y)
        for (int x = 0; x < kGifWidth; ++x) {
            const std::uint8_t* dot =
                &rgb[((y * display::kDisplayHeight / kGifHeight) * kGifWidth + x) * kRgb];
            plane.insert(plane.end(), {dot[2], dot[1], dot[0], kOpaque});
        }
    return plane;
}

// The file's own fields, read from its blocks: a 4:3 screen, each frame drawn over the one
// before for whole hundredths, with a table of exactly the colours it shows; and what a
// decoder makes of it, every moment exactly the VGA's scanned image, a text screen's cells
// scaled sharply, a column for each of 8 dots of 9.
TEST(RecordingKinds, GifShowsAt4To3WithEveryColourExactAndItsTextSharp) {
    struct Case {
        const char* fault;
        double from, to;
        std::size_t mostColours;  // in any frame's table
    };
    const Case cases[] = {
        {"the loading screen's cells halved or blurred (\"0\" read as \"8\")", 0.1,
         kLoadingScreen + 0.4, 16},
        {"a fade's colours not kept exactly", kClipFrom, kClipFrom + 0.5, 256},
    };
    constexpr int kRate = 50;
    for (const Case& c : cases) {
        test::TempDirectory dir;
        const fs::path path = dir.path() / "clip.gif";
        ASSERT_EQ(Record(path, "", c.from, c.to), "") << c.fault;
        const test::GifFile gif = test::ReadGif(path);
        ASSERT_EQ(gif.error, "") << c.fault;
        EXPECT_EQ(gif.width, kGifWidth) << c.fault << ": the logical screen";
        EXPECT_EQ(gif.height, kGifHeight) << c.fault << ": the logical screen, 4:3";
        EXPECT_FALSE(gif.globalTable) << c.fault;
        EXPECT_TRUE(gif.loops) << c.fault;
        const std::int64_t count = FramesIn(c.from, c.to, kRate);
        int hundredths = 0;
        for (const test::GifFrame& frame : gif.frames) {
            EXPECT_EQ(frame.disposal, 1) << c.fault << ": each frame drawn over by the next";
            EXPECT_FALSE(frame.transparent) << c.fault;
            EXPECT_GT(frame.delay, 0) << c.fault;
            EXPECT_EQ(frame.delay % 2, 0) << c.fault << ": delays of whole frames";
            EXPECT_LE(frame.colours.size(), 2 * c.mostColours) << c.fault << ": the table";
            hundredths += frame.delay;
        }
        EXPECT_EQ(hundredths, count * 2) << c.fault << ": the delays add up to the clip";

        const auto moments = Moments(c.from, count, kRate);
        const test::FrameKeeper shown = FramesOnShowAt(moments);
        const test::DecodedRecording decoded = test::DecodeRecording(path, {}, true);
        ASSERT_TRUE(decoded.ok) << c.fault;
        std::size_t decodedFrame = 0;
        for (std::int64_t k = 0; k < count; ++k) {
            const double at = static_cast<double>(k) / kRate;
            while (decodedFrame + 1 < decoded.frameSeconds.size() &&
                   decoded.frameSeconds[decodedFrame + 1] <= at + 1e-6)
                ++decodedFrame;
            const std::int64_t number = pc::FramesStartedAt(moments[k]) - 1;
            const auto& plane = decoded.planes.at(static_cast<std::int64_t>(decodedFrame));
            ASSERT_TRUE(plane == ExpectedGifPlane(shown.frames.at(number), number))
                << c.fault << ": moment " << k;
        }
        // A frame's table holds the colours its rectangle shows and no other (but for the
        // entries that pad it to a power of two).
        const auto& first = gif.frames.front();
        std::set<std::uint32_t> shownColours;
        const auto& plane = decoded.planes.at(0);
        for (std::size_t i = 0; i < plane.size(); i += 4)
            shownColours.insert(std::uint32_t{plane[i + 2]} << 16 | plane[i + 1] << 8 | plane[i]);
        const std::set<std::uint32_t> table(first.colours.begin(), first.colours.end());
        EXPECT_LE(shownColours.size(), c.mostColours) << c.fault;
        for (const std::uint32_t colour : shownColours)
            EXPECT_TRUE(table.count(colour)) << c.fault << ": a colour shown is not in the table";
        EXPECT_LE(table.size(), shownColours.size() + 1) << c.fault << ": colours it never shows";
    }
}

TEST(RecordingKinds, Mp4At60FpsShowsTheFrameOnShowAtEveryMoment) {
    if (!avcodec_find_encoder_by_name("libx264")) GTEST_SKIP() << "no H.264 encoder";
    test::TempDirectory dir;
    const fs::path path = dir.path() / "clip.mp4";
    ASSERT_EQ(Record(path, "--record-fps 60", kClipFrom, kClipTo), "");
    constexpr int kRate = 60;
    const std::int64_t count = FramesIn(kClipFrom, kClipTo, kRate);
    const auto moments = Moments(kClipFrom, count, kRate);
    const test::FrameKeeper shown = FramesOnShowAt(moments);
    const test::DecodedRecording decoded = test::DecodeRecording(path, {}, true);
    ASSERT_TRUE(decoded.ok);
    ASSERT_EQ(decoded.frameSeconds.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(decoded.frameRate.num, kRate * decoded.frameRate.den) << "the nominal rate";
    constexpr int kBlockWidth = 5, kBlockHeight = 6;
    constexpr double kCodecLoss = 3;  // luma levels, on average
    // The mean error of the luma at the middle of every VGA pixel's block against BT.709's
    // of its colour in a frame.
    const auto error = [&](const test::FrameKeeper::Frame& frame, std::int64_t k) {
        const auto& luma = decoded.planes.at(k);
        double sum = 0;
        for (int y = 0; y < pc::kScreenHeight; ++y)
            for (int x = 0; x < pc::kScreenWidth; ++x) {
                const auto rgb = frame.Rgb(x, y);
                const double expected =
                    16 + 219.0 *
                             (0.2126 * pc::Expand6To8(rgb[0]) + 0.7152 * pc::Expand6To8(rgb[1]) +
                              0.0722 * pc::Expand6To8(rgb[2])) /
                             255;
                const int got = luma[static_cast<std::size_t>(y * kBlockHeight + kBlockHeight / 2) *
                                         decoded.width +
                                     x * kBlockWidth + kBlockWidth / 2];
                sum += std::abs(got - expected);
            }
        return sum / pc::kScreenBytes;
    };
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t n = pc::FramesStartedAt(moments[k]) - 1;
        const double onShow = error(shown.frames.at(n), k);
        EXPECT_LT(onShow, kCodecLoss) << "frame " << k;
        for (const std::int64_t other : {n - 1, n + 1}) {
            const auto& neighbour = shown.frames.at(other);
            if (neighbour.pixels == shown.frames.at(n).pixels &&
                neighbour.dac == shown.frames.at(n).dac)
                continue;
            EXPECT_LT(onShow, error(neighbour, k))
                << "frame " << k << " is closer to VGA frame " << other << " than to " << n
                << ", the one on show at its moment";
        }
    }
}

}  // namespace
}  // namespace tovel
