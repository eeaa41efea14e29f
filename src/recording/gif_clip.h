// A .gif of a stretch of a run made in memory, on the machine's own thread: for a program
// without threads or files (the page), the same bytes as the recorder's .gif of the same
// stretch at the default size. The frames are sampled, kept and ended as the recorder does
// (the first output frame at from with the picture on show then, the last before to, the
// final screen kept after the end), each made the .gif's picture and encoded at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "machine/frames.h"
#include "machine/machine.h"
#include "recording/frame_sampler.h"
#include "recording/gif_encoder.h"
#include "recording/gif_picture.h"
#include "recording/recording_format.h"

namespace recording {

class GifClip final : public pc::MachineObserver {
  public:
    // onFrame hears the machine time of each frame recorded (a progress bar's).
    GifClip(pc::Nanos from, std::optional<pc::Nanos> to,
            std::function<void(pc::Nanos)> onFrame = {});

    void OnFrame(const pc::FrameView& frame) override;
    void OnFinalScreen(const pc::FrameView& screen) override;
    void OnPowerOff(pc::Nanos time) override;

    // The whole file once the clip is complete; empty where the run showed nothing in it.
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    void Show(const pc::FrameView& frame);
    void WriteFramesBefore(pc::Nanos t);
    void Complete(pc::Nanos end);

    pc::Nanos from_;
    std::optional<pc::Nanos> to_;
    std::function<void(pc::Nanos)> onFrame_;
    RecordingLayout layout_;
    std::optional<GifEncoder> encoder_;  // unset once complete
    GifPicture picture_;
    std::vector<std::uint8_t> onShow_;     // at its own size (frame_image.h)
    std::vector<std::uint8_t> prepared_;   // the .gif's picture of it
    pc::LastFrame last_;                   // the frame on show
    pc::LastFrame final_;                  // the screen the program left
    bool written_ = false;                 // the picture on show is encoded already
    std::optional<FrameSampler> sampler_;  // set once the clip has started
    std::int64_t lastFrame_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace recording
