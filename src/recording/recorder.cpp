// The recorder observes the machine, samples its frames at the recording's moments and hands
// them, scaled, and the chip's sound to the recording's writer.
#include "recording/recorder.h"

#include <algorithm>

#include "display/frame_image.h"
#include "display/sharp_scale.h"
#include "machine/program_end.h"
#include "media/media_writer.h"
#include "recording/gif_picture.h"
#include "recording/gif_writer.h"
#include "recording/start_thread.h"
#include "recording/vgm_writer.h"
#include "recording/writer_thread.h"
#include "recording/yuv420.h"

namespace recording {
namespace {

// How far the sound may fall behind the pictures: the muxer holds the pictures meanwhile.
constexpr pc::Nanos kMaxSoundLag = pc::kNanosPerSecond;

std::unique_ptr<RecordingWriter> OpenWriter(const RecorderSettings& settings,
                                            const RecordingLayout& layout, std::string& error) {
    if (layout.kind == RecordingKind::kGif)
        return GifWriter::Open(settings.path, layout.width, layout.height, kGifFrameHundredths,
                               error, settings.outputs);
    return media::MediaWriter::Open({.path = settings.path,
                                     .kind = layout.kind,
                                     .width = layout.width,
                                     .height = layout.height,
                                     .rate = layout.rate,
                                     .sampleRate = sound::kOplNativeRate,
                                     .outputs = settings.outputs,
                                     .h264Level = layout.h264Level,
                                     .mostPictureBitsPerSecond = layout.mostPictureBitsPerSecond,
                                     .pictureBufferBits = layout.pictureBufferBits},
                                    error);
}

// The most machine time a recording can hold: up to its clip's end, or the run's and its
// final screen's.
pc::Nanos LongestRecording(const RecorderSettings& settings) {
    const pc::Nanos runEnd = settings.expectedRunTime + settings.finalScreenTime;
    return (settings.to ? std::min(*settings.to, runEnd) : runEnd) - settings.from;
}

// Threads that prepare the pictures: a sharply scaled picture of the largest sizes takes
// one longer than the encoders take for it, so up to four, one a processor, as long as
// their pictures (the one each makes, and its scaled one) stay within a bound.
constexpr int kMostPreparers = 4;
constexpr std::size_t kMostPreparingBytes = std::size_t{96} << 20;

int Preparers(std::size_t scaledBytes) {
    const auto fitting = static_cast<int>(kMostPreparingBytes / (2 * scaledBytes));
    return std::clamp(std::min(fitting, UsableProcessors()), 1, kMostPreparers);
}

}  // namespace

std::unique_ptr<Recorder> Recorder::Create(const RecorderSettings& settings, std::string& error) {
    RecordingLayout layout;
    RecordingRequest request = settings.request;
    request.longest = LongestRecording(settings);
    if (!LayOutRecording(settings.path, request, layout, error)) return nullptr;
    auto writer = OpenWriter(settings, layout, error);
    if (!writer) return nullptr;
    // The scaling, the .mp4's conversion and the encoders work beside the machine, which
    // hands them its frames at their own size and goes on.
    const display::PixelArea to{layout.width, layout.height, display::kBytesPerPixel};
    const std::size_t scaledBytes =
        static_cast<std::size_t>(to.width) * to.height * display::kBytesPerPixel;
    WriterThread::Prepare prepare;
    if (layout.kind == RecordingKind::kSharing)
        // Converted straight from the frame where the recording's size is a whole multiple of
        // it (pictures at the default size), else from the picture scaled.
        prepare = [to, scaledBytes](std::span<const std::uint8_t> given,
                                    std::vector<std::uint8_t>& out) {
            const display::PixelArea from = display::FrameImageArea(given.size());
            out.resize(PackedYuv420Bytes(to.width, to.height));
            const Yuv420Planes planes = PackedYuv420(out, to.width, to.height);
            if (to.width % from.width == 0 && to.height % from.height == 0) {
                ScaleUpToYuv420(given, from.width, from.height, to.width, to.height, planes);
                return;
            }
            thread_local std::vector<std::uint8_t> scaled;  // each preparing thread's own
            scaled.resize(scaledBytes);
            display::SharpScale(given, from, scaled, to);
            ConvertToYuv420(scaled, to.width, to.height, planes);
        };
    else if (layout.kind == RecordingKind::kGif)
        prepare = [layout](std::span<const std::uint8_t> given, std::vector<std::uint8_t>& out) {
            // Each preparing thread's own, which serves this recording alone.
            thread_local std::unique_ptr<GifPicture> picture;
            if (!picture) picture = std::make_unique<GifPicture>(layout);
            picture->Prepare(given, out);
        };
    else
        prepare = [to, scaledBytes](std::span<const std::uint8_t> given,
                                    std::vector<std::uint8_t>& out) {
            out.resize(scaledBytes);
            display::SharpScale(given, display::FrameImageArea(given.size()), out, to);
        };
    return std::unique_ptr<Recorder>(
        new Recorder(settings, layout,
                     std::make_unique<WriterThread>(std::move(writer), std::move(prepare),
                                                    Preparers(scaledBytes))));
}

Recorder::Recorder(const RecorderSettings& settings, const RecordingLayout& layout,
                   std::unique_ptr<WriterThread> writer)
    : settings_(settings),
      layout_(layout),
      writer_(std::move(writer)),
      chip_(layout.sound ? std::make_unique<ChipSoundThread>() : nullptr),
      progress_(settings.messages, settings.progressBar, settings.path.string(),
                settings.to ? std::min(*settings.to, settings.expectedRunTime)
                            : settings.expectedRunTime),
      onShow_(display::kLargestFrameImageBytes) {}

void Recorder::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    if (writer_ && chip_) chip_->Write(time, reg, value);
}

bool Recorder::WriteSoundUntil(pc::Nanos time, bool all) {
    if (!chip_) return true;
    chip_->RenderUntil(time);
    sound_.clear();
    if (all)
        chip_->TakeAll(sound_);
    else
        chip_->Take(sound_, time - kMaxSoundLag);
    return writer_->WriteAudio(sound_);
}

void Recorder::Show(const pc::FrameView& frame) {
    if (!last_.Keep(frame)) return;
    onShow_.resize(display::kLargestFrameImageBytes);
    const display::PixelArea area = display::RenderFrameImage(frame, onShow_);
    onShow_.resize(static_cast<std::size_t>(area.width) * area.height * display::kBytesPerPixel);
    written_ = false;
}

bool Recorder::WriteFramesBefore(pc::Nanos t) {
    const std::int64_t first = sampler_->taken();
    const std::int64_t end =
        first + sampler_->TakeBefore(settings_.to ? std::min(t, *settings_.to) : t);
    for (std::int64_t index = first; index < end; ++index) {
        if (written_) {
            if (!writer_->RepeatVideo(index)) return false;
            continue;
        }
        if (!writer_->WriteVideo(onShow_, index)) return false;
        written_ = true;
    }
    return true;
}

void Recorder::OnFrame(const pc::FrameView& frame) {
    if (!writer_) return;
    if (!sampler_) {
        if (frame.time < settings_.from) {
            Show(frame);
            lastFrame_ = frame.number;
            return;
        }
        // The recording starts at its clip's start with what is on show then, or with the
        // first frame; the chip's sound before it is not part of it, but its registers are.
        sampler_.emplace(layout_.rate, last_.empty() ? frame.time : settings_.from);
        if (chip_) chip_->RenderUntil(sampler_->TimeOf(0), false);
    }
    if (settings_.to && frame.time >= *settings_.to) {
        Complete(*settings_.to);
        return;
    }
    if (!WriteFramesBefore(frame.time)) Fail();
    Show(frame);
    lastFrame_ = frame.number;
    if (!WriteSoundUntil(frame.time, false)) Fail();
    if (!frame.textMode()) progress_.Update(frame.time, sampler_->taken());
}

void Recorder::OnVideoMode(pc::Nanos /*time*/, std::uint8_t mode) {
    if (mode != pc::kModeGraphics) progress_.Clear();
}

void Recorder::OnFinalScreen(const pc::FrameView& screen) {
    final_.Keep(screen);
}

void Recorder::OnPowerOff(pc::Nanos time) {
    if (!writer_) return;
    const pc::Nanos until = pc::VsyncStart(lastFrame_) + settings_.finalScreenTime;
    if (!final_.empty() && settings_.from <= until) {
        // The screen as the program left it, its cursor blinking on, frame after frame: a
        // clip may start within it (the closing scene's is the power-off's time).
        pc::FrameView frame = final_.view();
        for (frame.number = lastFrame_ + 1; writer_ && pc::VsyncStart(frame.number) <= until;
             ++frame.number) {
            frame.time = pc::VsyncStart(frame.number);
            OnFrame(frame);
        }
    }
    if (!writer_) return;  // a clip that ended within the final screen
    // The last frame stays on screen for one frame.
    if (sampler_) Complete(pc::VsyncStart(lastFrame_ + 1));
    if (!writer_) return;
    writer_.reset();
    if (time < settings_.from) {
        progress_.Clear();
        if (settings_.messages)
            std::fprintf(settings_.messages, "tovel: %s\n",
                         NothingInTheClip(settings_.path, time, settings_.from).c_str());
        throw pc::ProgramEnd{pc::kExitCannotRecord, ""};
    }
    if (settings_.messages)
        std::fprintf(settings_.messages, "tovel: nothing recorded: the run showed no frame%s\n",
                     settings_.from > 0 || settings_.to ? " in the stretch asked for" : "");
}

void Recorder::Complete(pc::Nanos end) {
    if (!WriteFramesBefore(end)) Fail();
    const std::int64_t frames = sampler_->taken();
    if (frames == 0) return;  // the file is removed with its writer
    // The sound lasts exactly as long as the frames.
    if (!WriteSoundUntil(sampler_->end(), true) || !writer_->Finish()) Fail();
    writer_.reset();
    progress_.Update(end, frames);
    progress_.Finish(sampler_->end() - sampler_->TimeOf(0));
}

void Recorder::Fail() {
    progress_.Clear();
    if (settings_.messages)
        std::fprintf(settings_.messages, "tovel: %s\n", writer_->error().c_str());
    writer_.reset();
    throw pc::ProgramEnd{pc::kExitCannotRecord, ""};
}

}  // namespace recording
