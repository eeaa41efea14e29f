// The kinds of recording, told by the file's extension, and how each is sized and timed:
// the lossless .mkv as the VGA drew it, the .mp4 ready to share (square pixels at 4:3,
// sized by its height, its H.264 level kept), and the .gif at 4:3 at 50 frames per second.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/machine_time.h"
#include "recording/frame_sampler.h"

namespace recording {

enum class RecordingKind { kLossless, kSharing, kGif };

// What the command line asks of a recording; unset is the format's default.
struct RecordingRequest {
    std::optional<int> scale{};            // --record-scale: each graphics pixel N x N
    std::optional<int> height{};           // --record-height: the .mp4's lines
    std::optional<int> framesPerSecond{};  // --record-fps; unset: the VGA's own rate
    std::string site{};                    // --record-for: a kSharingSites name, or empty
    // The most machine time the recording can hold (from its start to the end of the run or
    // of the clip), which a site's largest file is shared out over.
    pc::Nanos longest = 0;
};

struct RecordingLayout {
    RecordingKind kind = RecordingKind::kLossless;
    int width = 0;  // of the recorded pictures
    int height = 0;
    // The .gif's pictures are scaled to width x scaledHeight, each pixel a whole block, and
    // their rows then repeated to height, so that they show at 4:3 with every colour exact.
    int scaledHeight = 0;
    FrameRate rate = kVgaFrameRate;
    bool sound = true;
    // The .mp4's H.264 level and the bound of its coded pictures' buffer: the level's own,
    // or a tighter one that keeps the file under a site's largest.
    int h264Level = 0;  // as tagged: 42 is level 4.2
    std::int64_t mostPictureBitsPerSecond = 0;
    std::int64_t pictureBufferBits = 0;
};

// The program ends the moment its closing text is written: the recording keeps that last
// screen this long after it, as the monitor did, so that a viewer sees it is the end.
inline constexpr pc::Nanos kFinalScreenTime = 5 * pc::kNanosPerSecond;

// The extensions a recording can have, for messages.
inline constexpr const char* kRecordFormats = ".mkv, .mp4 or .gif";
inline constexpr const char* kSharingSiteNames = "x, discord or whatsapp";

inline constexpr int kLargestRecordScale = 8;
// The .mp4's heights, each with a width of 4 / 3 of it: the common ones (480, 960 for the
// sites that take at most 1280 x 1024, 1080, 1440, 2160) and the two where every VGA pixel
// is an exact block (1200: 5 x 6, 2400: 10 x 12).
inline constexpr int kSharingHeights[] = {480, 960, 1080, 1200, 1440, 2160, 2400};
inline constexpr int kDefaultSharingHeight = 1200;
// The .mp4's sound, AAC at this rate.
inline constexpr std::int64_t kSharingSoundBitsPerSecond = 192'000;

// A site or chat that an .mp4 is made for (--record-for): the size and rate it takes and
// the largest file it takes, as the site publishes them.
struct SharingSite {
    const char* name;  // as --record-for takes it
    int height;        // the tallest of kSharingHeights it takes, and the default
    int framesPerSecond;
    std::int64_t mostFileBytes;
};
// X: at most 1280 x 1024, 60 frames a second, 512 MB; Discord: 10 MB without Nitro;
// WhatsApp: 16 MB for a video. The sizes counted in millions of bytes, which is below
// both readings of a megabyte.
inline constexpr SharingSite kSharingSites[] = {
    {"x", 960, 60, 512'000'000},
    {"discord", 960, 60, 10'000'000},
    {"whatsapp", 960, 60, 16'000'000},
};
inline constexpr int kSharingAspectWidth = 4, kSharingAspectHeight = 3;
// The rates --record-fps takes besides the VGA's own, the ones video sites take.
inline constexpr int kRecordFrameRates[] = {30, 50, 60};
// The .gif's default scale: a text screen's 9-dot cells 8 columns each, scaled sharply and
// legible, and every picture pixel 2 x 2.4; at scale 1 a text screen is more than halved.
inline constexpr int kDefaultGifScale = 2;
// A GIF has no pixel aspect that browsers honour: its rows are repeated, 6 for every 5,
// so that it shows at 4:3 as the monitor did.
inline constexpr int kGifRowsShown = 6, kGifRowsScaled = 5;
// A GIF counts its delays in hundredths of a second, and browsers slow any delay below two
// hundredths: 50 frames per second, two hundredths each, is the fastest that plays true.
inline constexpr int kGifFramesPerSecond = 50;
inline constexpr int kGifFrameHundredths = 100 / kGifFramesPerSecond;

// The layout of a recording to path; false, with a one-line reason, when the extension is
// unknown or the request does not fit the format.
bool LayOutRecording(const std::filesystem::path& path, const RecordingRequest& request,
                     RecordingLayout& layout, std::string& error);

}  // namespace recording
