// The headless host: machine time is virtual and jumps straight to the next change, the
// console goes to standard output, and every displayed frame is kept as a hash so that
// tests can compare runs frame by frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console_output.h"
#include "platform/machine.h"
#include "platform/options.h"

namespace pc {

// A frame's identity: its pixels as shown through the colour table.
std::uint64_t HashFrame(const FrameView& frame);

class HeadlessHost : public Host {
  public:
    struct Settings {
        bool echoConsole = true;  // also write the console to standard output
    };

    struct FrameRecord {
        std::int64_t number = 0;
        Nanos time = 0;
        std::uint64_t hash = 0;
    };

    HeadlessHost();
    explicit HeadlessHost(Settings settings);

    void PaceTo(Machine& machine, Nanos t) override;
    void ConsoleWrite(std::string_view text) override;
    void ConsoleClear() override;
    void OnFrame(const FrameView& frame) override;
    void OnVideoMode(Nanos time, std::uint8_t mode) override;

    const std::string& console() const { return console_; }
    const std::vector<FrameRecord>& frames() const { return frames_; }
    // Machine times of the mode sets, for the length of the graphics part of a run.
    const std::vector<std::pair<Nanos, std::uint8_t>>& modeChanges() const { return modes_; }

  private:
    Settings settings_;
    ConsoleOutput stdout_;
    std::string console_;
    std::vector<FrameRecord> frames_;
    std::vector<std::pair<Nanos, std::uint8_t>> modes_;
    std::vector<std::uint8_t> lastPixels_;
    Dac::Table lastDac_{};
    std::uint64_t lastHash_ = 0;
};

// A held key as a keyboard does it: the make code and a keystroke at FROM, typematic
// repeats after the delay at the repeat rate, the release code at TO.
inline constexpr Nanos kTypematicDelay = 500'000'000;
inline constexpr double kTypematicRateHz = 10.9;

void ScheduleKeyHold(Machine& machine, const KeyHold& hold);
void ScheduleHeadlessInput(Machine& machine, const Options& options);

}  // namespace pc
