// Tells a recording's kind by its extension and lays out its size and rate.
#include "recording/recording_format.h"

#include <algorithm>
#include <cctype>

#include "machine/pc.h"
#include "recording/h264_level.h"

namespace recording {
namespace {

struct Format {
    const char* extension;
    RecordingKind kind;
    int defaultScale;  // without --record-scale; 0: sized by its height instead
};

// The .mkv's frames are 640 x 400 unless asked otherwise: the 400 lines the VGA scans in
// both modes, every picture pixel a 2 x 2 block and the text screen's 9-dot cells scaled
// sharply into 8 columns each. The .gif's are the same 640 x 400 with their rows repeated
// to 640 x 480.
constexpr Format kFormats[] = {
    {".mkv", RecordingKind::kLossless, 2},
    {".mp4", RecordingKind::kSharing, 0},
    {".gif", RecordingKind::kGif, kDefaultGifScale},
};

// A site's largest file shared out over the recording: the sound at its rate and the
// container's index per second (an entry for every sound and picture packet) first, a
// margin for the sound encoder's swings around its rate, and the pictures' buffer, which
// may be full at the start.
constexpr double kSiteMargin = 0.05;
constexpr std::int64_t kIndexBitsPerSecond = 16'000;
constexpr double kPictureBufferSeconds = 1;
// Below this the pictures would be mush: such a clip is refused rather than spoiled.
constexpr std::int64_t kLeastSitePictureBitsPerSecond = 250'000;

const SharingSite* SiteNamed(const std::string& name) {
    // The iterator forms: the page's standard library has no ranges algorithms yet.
    const auto site = std::find_if(std::begin(kSharingSites), std::end(kSharingSites),
                                   [&](const SharingSite& s) { return name == s.name; });
    return site == std::end(kSharingSites) ? nullptr : &*site;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The .mp4's level and its pictures' buffer: the level's own, or, for a site, the one whose
// pictures, over the longest the recording can last, fit the site's largest file beside
// the sound and the index. False when no level holds the size, or the site's file would
// leave the pictures too little.
bool BoundPictureBuffer(const RecordingRequest& request, const SharingSite* site,
                        RecordingLayout& layout) {
    const H264Level* level = H264LevelFor(layout.width, layout.height, layout.rate);
    if (!level) return false;
    layout.h264Level = level->idc;
    layout.mostPictureBitsPerSecond = level->bitsPerSecond;
    layout.pictureBufferBits = level->bufferBits;
    if (!site) return true;
    const double seconds = pc::ToSeconds(std::max<pc::Nanos>(request.longest, 0));
    const double bits = static_cast<double>(site->mostFileBytes) * 8 * (1 - kSiteMargin) -
                        static_cast<double>(kSharingSoundBitsPerSecond + kIndexBitsPerSecond) *
                            (1 + kSiteMargin) * seconds;
    const auto perSecond = static_cast<std::int64_t>(bits / (seconds + kPictureBufferSeconds));
    if (perSecond < kLeastSitePictureBitsPerSecond) return false;
    layout.mostPictureBitsPerSecond = std::min(layout.mostPictureBitsPerSecond, perSecond);
    layout.pictureBufferBits =
        std::min(layout.pictureBufferBits,
                 static_cast<std::int64_t>(static_cast<double>(perSecond) * kPictureBufferSeconds));
    return true;
}

}  // namespace

bool LayOutRecording(const std::filesystem::path& path, const RecordingRequest& request,
                     RecordingLayout& layout, std::string& error) {
    const std::string extension = Lower(path.extension().string());
    const auto format = std::find_if(std::begin(kFormats), std::end(kFormats),
                                     [&](const Format& f) { return f.extension == extension; });
    const auto refuse = [&](const std::string& why) {
        error = "cannot record to '" + path.string() + "': " + why;
        return false;
    };
    if (format == std::end(kFormats))
        return refuse((extension.empty() ? std::string("no file extension")
                                         : "unknown format '" + path.extension().string() + "'") +
                      " (use " + kRecordFormats + ")");
    layout = {.kind = format->kind};
    const SharingSite* site = nullptr;
    if (!request.site.empty()) {
        site = SiteNamed(request.site);
        if (!site) return refuse("no site '" + request.site + "' (use " + kSharingSiteNames + ")");
        if (layout.kind != RecordingKind::kSharing)
            return refuse("--record-for makes an .mp4, not " + extension);
        if (request.height && *request.height > site->height)
            return refuse(std::string(site->name) + " takes at most " +
                          std::to_string(site->height) + " lines");
    }
    if (layout.kind == RecordingKind::kSharing) {
        if (request.scale) return refuse("an .mp4 is sized by --record-height, not --record-scale");
        layout.height = request.height.value_or(site ? site->height : kDefaultSharingHeight);
        layout.width = layout.height * kSharingAspectWidth / kSharingAspectHeight;
    } else {
        if (request.height)
            return refuse("--record-height sizes an .mp4; use --record-scale for " + extension);
        const int scale = request.scale.value_or(format->defaultScale);
        layout.width = pc::kScreenWidth * scale;
        layout.height = pc::kScreenHeight * scale;
    }
    if (request.framesPerSecond) layout.rate = {*request.framesPerSecond, 1};
    if (site && !request.framesPerSecond) layout.rate = {site->framesPerSecond, 1};
    if (layout.kind == RecordingKind::kSharing && !BoundPictureBuffer(request, site, layout))
        return refuse(layout.h264Level == 0 ? std::string("no H.264 level decodes that size")
                                            : std::string(site->name) + "'s " +
                                                  std::to_string(site->mostFileBytes / 1'000'000) +
                                                  " MB cannot hold so long a recording; "
                                                  "shorten it with --from and --to");
    if (layout.kind == RecordingKind::kGif) {
        layout.scaledHeight = layout.height;
        layout.height = layout.height * kGifRowsShown / kGifRowsScaled;
        if (request.framesPerSecond && *request.framesPerSecond != kGifFramesPerSecond)
            return refuse("a .gif plays true at " + std::to_string(kGifFramesPerSecond) +
                          " frames per second only (delays in hundredths, at least 2)");
        layout.rate = {kGifFramesPerSecond, 1};
        layout.sound = false;
    }
    return true;
}

}  // namespace recording
