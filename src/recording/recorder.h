// The recording of a run: what the machine shows, text screens and pictures, sampled as a
// camera would at the recording's frame rate (the VGA's own by default) and scaled sharply
// to the recording's size, and the sound chip's output over the same stretch of machine
// time its sound; the last screen stays for finalScreenTime after the end. It is a machine
// observer, so it records the same on every host. A clip (from, to) records a stretch of
// the run; the run itself is the same.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/frame_image.h"
#include "files/run_outputs.h"
#include "machine/frames.h"
#include "machine/machine.h"
#include "recording/chip_sound_thread.h"
#include "recording/frame_sampler.h"
#include "recording/progress.h"
#include "recording/recording_format.h"
#include "recording/recording_writer.h"
#include "recording/writer_thread.h"

namespace recording {

struct RecorderSettings {
    std::filesystem::path path;
    RecordingRequest request{};     // size and frame rate, as the command line asks
    pc::Nanos from = 0;             // the stretch of machine time recorded
    std::optional<pc::Nanos> to{};  // unset: until the run ends
    bool progressBar = false;       // a headless run with standard error on a terminal
    pc::Nanos expectedRunTime = 0;  // the 100 % of the progress bar
    std::FILE* messages = stderr;   // the summary and errors; nullptr for none
    pc::Nanos finalScreenTime = kFinalScreenTime;
    files::RunOutputs* outputs = nullptr;  // the run's, which puts the file in place at its end
};

class Recorder final : public pc::MachineObserver {
  public:
    // The file is created at once: nullptr and a one-line reason when it cannot be.
    static std::unique_ptr<Recorder> Create(const RecorderSettings& settings, std::string& error);

    void OnFrame(const pc::FrameView& frame) override;
    void OnChipWrite(pc::Nanos time, std::uint8_t reg, std::uint8_t value) override;
    // Leaving mode 13h takes the progress bar away before the text screen comes: the bar
    // is drawn over the pictures only, never between the console's lines.
    void OnVideoMode(pc::Nanos time, std::uint8_t mode) override;
    void OnFinalScreen(const pc::FrameView& screen) override;
    // Completes the file with the final screen's frames. A run that ended early, by
    // Ctrl-Break or a run-time error, leaves the shorter recording of what it showed and
    // its last screen; one that showed nothing leaves none.
    void OnPowerOff(pc::Nanos time) override;

  private:
    Recorder(const RecorderSettings& settings, const RecordingLayout& layout,
             std::unique_ptr<WriterThread> writer);
    // The frame now on show, drawn at its own size (frame_image.h) when it differs from the one
    // before.
    void Show(const pc::FrameView& frame);
    // Writes the output frames due before time t (at most until the clip's end), each
    // showing the picture on show.
    bool WriteFramesBefore(pc::Nanos t);
    // Asks for the sound up to time and writes what is rendered so far, waiting only when
    // it falls too far behind; with all, waits for all of it.
    bool WriteSoundUntil(pc::Nanos time, bool all);
    // Writes the frames until end and the sound they span, and completes the file.
    void Complete(pc::Nanos end);
    // Reports the failure, removes the file and ends the program.
    [[noreturn]] void Fail();

    RecorderSettings settings_;
    RecordingLayout layout_;
    std::unique_ptr<WriterThread> writer_;   // null once finished or failed
    std::unique_ptr<ChipSoundThread> chip_;  // null for a silent recording
    RecordingProgress progress_;
    std::vector<std::uint8_t> onShow_;  // at its own size (frame_image.h)
    std::vector<std::int16_t> sound_;
    pc::LastFrame last_;                   // the frame on show
    pc::LastFrame final_;                  // the screen the program left
    bool written_ = false;                 // the picture on show is in the file already
    std::optional<FrameSampler> sampler_;  // set once the recording has started
    std::int64_t lastFrame_ = 0;
};

}  // namespace recording
