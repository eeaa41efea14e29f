// The kinds of recording, told by the file's extension, and how each is sized and timed:
// the lossless .mkv as the VGA drew it, the .mp4 ready to share (square pixels at 4:3,
// sized by its height), and the .gif of mode 13h's own pixels at 50 frames per second.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "recording/frame_sampler.h"

namespace recording {

enum class RecordingKind { kLossless, kSharing, kGif };

// What the command line asks of a recording; unset is the format's default.
struct RecordingRequest {
    std::optional<int> scale{};            // --record-scale: each graphics pixel N x N
    std::optional<int> height{};           // --record-height: the .mp4's lines
    std::optional<int> framesPerSecond{};  // --record-fps; unset: the VGA's own rate
};

struct RecordingLayout {
    RecordingKind kind = RecordingKind::kLossless;
    int width = 0;  // of the recorded pictures
    int height = 0;
    FrameRate rate = kVgaFrameRate;
    bool sound = true;
};

// The extensions a recording can have, for messages.
inline constexpr const char* kRecordFormats = ".mkv, .mp4 or .gif";

inline constexpr int kLargestRecordScale = 8;
// The .mp4's heights, each with a width of 4 / 3 of it: the common ones (1080, 1440,
// 2160) and the two where every VGA pixel is an exact block (1200: 5 x 6, 2400: 10 x 12).
inline constexpr int kSharingHeights[] = {1080, 1200, 1440, 2160, 2400};
inline constexpr int kDefaultSharingHeight = 1200;
inline constexpr int kSharingAspectWidth = 4, kSharingAspectHeight = 3;
// The rates --record-fps takes besides the VGA's own, the ones video sites take.
inline constexpr int kRecordFrameRates[] = {30, 50, 60};
// A GIF counts its delays in hundredths of a second, and browsers slow any delay below two
// hundredths: 50 frames per second, two hundredths each, is the fastest that plays true.
inline constexpr int kGifFramesPerSecond = 50;
inline constexpr int kGifFrameHundredths = 100 / kGifFramesPerSecond;

// The layout of a recording to path; false, with a one-line reason, when the extension is
// unknown or the request does not fit the format.
bool LayOutRecording(const std::filesystem::path& path, const RecordingRequest& request,
                     RecordingLayout& layout, std::string& error);

}  // namespace recording
