// The recorder observes the machine and hands its frames and sound to the media writer.
#include "outputs/recorder.h"

#include "machine/program_end.h"

namespace outputs {
namespace {

// How far the sound may fall behind the pictures: the muxer holds the pictures meanwhile.
constexpr pc::Nanos kMaxSoundLag = pc::kNanosPerSecond;

}  // namespace

std::unique_ptr<Recorder> Recorder::Create(const RecorderSettings& settings, std::string& error) {
    MediaSettings media;
    media.path = settings.path;
    media.width = pc::kScreenWidth * settings.scale;
    media.height = pc::kScreenHeight * settings.scale;
    media.sampleRate = sound::kOplNativeRate;
    auto writer = MediaWriter::Open(media, error);
    if (!writer) return nullptr;
    return std::unique_ptr<Recorder>(new Recorder(settings, std::move(writer)));
}

Recorder::Recorder(const RecorderSettings& settings, std::unique_ptr<MediaWriter> writer)
    : settings_(settings),
      writer_(std::move(writer)),
      progress_(settings.messages, settings.progressBar, settings.path.string(),
                settings.expectedRunTime),
      image_(settings.scale),
      picture_(static_cast<std::size_t>(pc::kScreenBytes) * settings.scale * settings.scale *
               kBytesPerPixel) {}

void Recorder::OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) {
    if (writer_) chip_.Write(time, reg, value);
}

bool Recorder::WriteSoundUntil(pc::Nanos time, bool all) {
    chip_.RenderUntil(time);
    sound_.clear();
    if (all)
        chip_.TakeAll(sound_);
    else
        chip_.Take(sound_, time - kMaxSoundLag);
    return writer_->WriteAudio(sound_);
}

void Recorder::OnFrame(const pc::FrameView& frame) {
    if (!writer_) return;
    WriteFrame(frame);
    if (!frame.textMode()) progress_.Update(frame.time, framesWritten_);
}

void Recorder::WriteFrame(const pc::FrameView& frame) {
    if (framesWritten_ == 0) {
        // The recording starts with the first frame; the chip's sound before it is not
        // part of it, but its registers are.
        firstFrame_ = frame.number;
        chip_.RenderUntil(frame.time, false);
    } else if (!WriteSoundUntil(frame.time, false)) {
        Fail();
    }

    const std::int64_t index = frame.number - firstFrame_;
    if (!last_.Keep(frame)) {
        if (!writer_->RepeatVideo(index)) Fail();
    } else {
        image_.Render(frame, picture_);
        if (!writer_->WriteVideo(picture_, index)) Fail();
    }
    lastFrame_ = frame.number;
    ++framesWritten_;
}

void Recorder::OnVideoMode(pc::Nanos /*time*/, std::uint8_t mode) {
    if (mode != pc::kModeGraphics) progress_.Clear();
}

void Recorder::OnFinalScreen(const pc::FrameView& screen) {
    final_.Keep(screen);
}

void Recorder::OnPowerOff(pc::Nanos /*time*/) {
    if (!writer_) return;
    if (framesWritten_ == 0) {
        writer_.reset();
        if (settings_.messages)
            std::fprintf(settings_.messages, "tovel: nothing recorded: the run showed no frame\n");
        return;
    }
    if (!final_.empty()) {
        // The screen as the program left it, its cursor blinking on, frame after frame.
        pc::FrameView frame = final_.view();
        const std::int64_t last =
            pc::FramesStartedAt(pc::VsyncStart(lastFrame_) + settings_.finalScreenTime) - 1;
        for (frame.number = lastFrame_ + 1; frame.number <= last; ++frame.number) {
            frame.time = pc::VsyncStart(frame.number);
            WriteFrame(frame);
        }
    }
    // The last frame stays on screen for one frame.
    const pc::Nanos end = pc::VsyncStart(lastFrame_ + 1);
    if (!WriteSoundUntil(end, true) || !writer_->Finish()) Fail();
    writer_.reset();
    progress_.Finish(end - pc::VsyncStart(firstFrame_));
}

void Recorder::Fail() {
    progress_.Clear();
    if (settings_.messages)
        std::fprintf(settings_.messages, "tovel: %s\n", writer_->error().c_str());
    writer_.reset();
    throw pc::ProgramEnd{pc::kExitCannotRecord, ""};
}

}  // namespace outputs
