// The clip's frames, taken at the recorder's moments and encoded as they come.
#include "recording/gif_clip.h"

#include <algorithm>
#include <string>

#include "display/frame_image.h"

namespace recording {
namespace {

// The default .gif's layout, as the command line's --record clip.gif lays it out.
RecordingLayout DefaultGifLayout() {
    RecordingLayout layout;
    std::string error;
    LayOutRecording("clip.gif", {}, layout, error);
    return layout;
}

}  // namespace

GifClip::GifClip(pc::Nanos from, std::optional<pc::Nanos> to,
                 std::function<void(pc::Nanos)> onFrame)
    : from_(from),
      to_(to),
      onFrame_(std::move(onFrame)),
      layout_(DefaultGifLayout()),
      encoder_(std::in_place, layout_.width, layout_.height, kGifFrameHundredths),
      picture_(layout_),
      onShow_(display::kLargestFrameImageBytes) {}

void GifClip::Show(const pc::FrameView& frame) {
    if (!last_.Keep(frame)) return;
    onShow_.resize(display::kLargestFrameImageBytes);
    const display::PixelArea area = display::RenderFrameImage(frame, onShow_);
    onShow_.resize(static_cast<std::size_t>(area.width) * area.height * display::kBytesPerPixel);
    written_ = false;
}

void GifClip::WriteFramesBefore(pc::Nanos t) {
    const std::int64_t first = sampler_->taken();
    const std::int64_t end = first + sampler_->TakeBefore(to_ ? std::min(t, *to_) : t);
    for (std::int64_t index = first; index < end; ++index) {
        if (written_) {
            encoder_->RepeatVideo(index);
            continue;
        }
        picture_.Prepare(onShow_, prepared_);
        encoder_->WriteVideo(prepared_, index);
        written_ = true;
    }
}

void GifClip::OnFrame(const pc::FrameView& frame) {
    if (!encoder_) return;
    if (!sampler_) {
        if (frame.time < from_) {
            Show(frame);
            lastFrame_ = frame.number;
            return;
        }
        sampler_.emplace(layout_.rate, last_.empty() ? frame.time : from_);
    }
    if (to_ && frame.time >= *to_) {
        Complete(*to_);
        return;
    }
    WriteFramesBefore(frame.time);
    Show(frame);
    lastFrame_ = frame.number;
    if (onFrame_) onFrame_(frame.time);
}

void GifClip::OnFinalScreen(const pc::FrameView& screen) {
    final_.Keep(screen);
}

void GifClip::OnPowerOff(pc::Nanos /*time*/) {
    if (!encoder_) return;
    const pc::Nanos until = pc::VsyncStart(lastFrame_) + kFinalScreenTime;
    if (!final_.empty() && from_ <= until) {
        // The screen as the program left it, its cursor blinking on, frame after frame: a
        // clip may start within it (the closing scene's is the power-off's time).
        pc::FrameView frame = final_.view();
        for (frame.number = lastFrame_ + 1; encoder_ && pc::VsyncStart(frame.number) <= until;
             ++frame.number) {
            frame.time = pc::VsyncStart(frame.number);
            OnFrame(frame);
        }
    }
    // The last frame stays on screen for one frame.
    if (encoder_ && sampler_) Complete(pc::VsyncStart(lastFrame_ + 1));
}

void GifClip::Complete(pc::Nanos end) {
    WriteFramesBefore(end);
    if (sampler_->taken() > 0) {
        encoder_->Finish();
        bytes_ = encoder_->TakeBytes();
    }
    encoder_.reset();
}

}  // namespace recording
