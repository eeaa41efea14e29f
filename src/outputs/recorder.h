// The recording of a run: every frame the machine shows, text screens and pictures, becomes
// one video frame, and the sound chip's output over the same stretch of machine time its
// sound; the last screen stays for kFinalScreenTime after the end. It is a machine
// observer, so it records the same on every host.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "machine/frames.h"
#include "machine/machine.h"
#include "outputs/chip_sound_thread.h"
#include "outputs/frame_image.h"
#include "outputs/media_writer.h"
#include "outputs/progress.h"

namespace outputs {

// The program ends the moment its closing text is written: the recording keeps that last
// screen this long after it, as the monitor did, so that a viewer sees it is the end.
inline constexpr pc::Nanos kFinalScreenTime = 5 * pc::kNanosPerSecond;

struct RecorderSettings {
    std::filesystem::path path;
    int scale = 2;                  // each pixel as a scale x scale block
    bool progressBar = false;       // a headless run with standard error on a terminal
    pc::Nanos expectedRunTime = 0;  // the 100 % of the progress bar
    std::FILE* messages = stderr;   // the summary and errors; nullptr for none
    pc::Nanos finalScreenTime = kFinalScreenTime;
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
    // Ctrl-Break or a run-time error, leaves the shorter recording of what it showed; one
    // that showed nothing leaves none.
    void OnPowerOff(pc::Nanos time) override;

  private:
    Recorder(const RecorderSettings& settings, std::unique_ptr<MediaWriter> writer);
    // Asks for the sound up to time and writes what is rendered so far, waiting only when
    // it falls too far behind; with all, waits for all of it.
    bool WriteSoundUntil(pc::Nanos time, bool all);
    void WriteFrame(const pc::FrameView& frame);
    // Reports the failure, removes the file and ends the program.
    [[noreturn]] void Fail();

    RecorderSettings settings_;
    std::unique_ptr<MediaWriter> writer_;  // null once finished or failed
    ChipSoundThread chip_;
    RecordingProgress progress_;
    FrameImage image_;
    std::vector<std::uint8_t> picture_;
    std::vector<std::int16_t> sound_;
    pc::LastFrame last_;   // the last picture written
    pc::LastFrame final_;  // the screen the program left
    std::int64_t firstFrame_ = 0;
    std::int64_t lastFrame_ = 0;
    std::int64_t framesWritten_ = 0;
};

}  // namespace outputs
