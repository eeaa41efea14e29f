// Tells a recording's kind by its extension and lays out its size and rate.
#include "recording/recording_format.h"

#include <algorithm>
#include <cctype>

#include "machine/pc.h"

namespace recording {
namespace {

struct Format {
    const char* extension;
    RecordingKind kind;
    int defaultScale;  // without --record-scale; 0: sized by its height instead
};

// The .mkv's frames are 640 x 400 unless asked otherwise: the 400 lines the VGA scans in
// both modes, every picture pixel a 2 x 2 block and the text screen exact. The .gif's are
// mode 13h's own 320 x 200 pixels, where a text screen is halved.
constexpr Format kFormats[] = {
    {".mkv", RecordingKind::kLossless, 2},
    {".mp4", RecordingKind::kSharing, 0},
    {".gif", RecordingKind::kGif, 1},
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool LayOutRecording(const std::filesystem::path& path, const RecordingRequest& request,
                     RecordingLayout& layout, std::string& error) {
    const std::string extension = Lower(path.extension().string());
    const auto format = std::ranges::find(kFormats, extension, &Format::extension);
    const auto refuse = [&](const std::string& why) {
        error = "cannot record to '" + path.string() + "': " + why;
        return false;
    };
    if (format == std::end(kFormats))
        return refuse((extension.empty() ? std::string("no file extension")
                                         : "unknown format '" + path.extension().string() + "'") +
                      " (use " + kRecordFormats + ")");
    layout = {.kind = format->kind};
    if (layout.kind == RecordingKind::kSharing) {
        if (request.scale) return refuse("an .mp4 is sized by --record-height, not --record-scale");
        layout.height = request.height.value_or(kDefaultSharingHeight);
        layout.width = layout.height * kSharingAspectWidth / kSharingAspectHeight;
    } else {
        if (request.height)
            return refuse("--record-height sizes an .mp4; use --record-scale for " + extension);
        const int scale = request.scale.value_or(format->defaultScale);
        layout.width = pc::kScreenWidth * scale;
        layout.height = pc::kScreenHeight * scale;
    }
    if (request.framesPerSecond) layout.rate = {*request.framesPerSecond, 1};
    if (layout.kind == RecordingKind::kGif) {
        if (request.framesPerSecond && *request.framesPerSecond != kGifFramesPerSecond)
            return refuse("a .gif plays true at " + std::to_string(kGifFramesPerSecond) +
                          " frames per second only (delays in hundredths, at least 2)");
        layout.rate = {kGifFramesPerSecond, 1};
        layout.sound = false;
    }
    return true;
}

}  // namespace recording
