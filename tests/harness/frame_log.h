// Every displayed frame of a run as a hash of what it shows, and the video mode changes:
// what the tests compare runs by, frame by frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/frames.h"
#include "machine/machine.h"

namespace tovel::test {

// A frame's identity: its pixels as shown through the colour table, or a text screen's
// scanned image.
std::uint64_t HashFrame(const pc::FrameView& frame);
// The same hash over any bytes (a whole file).
std::uint64_t HashBytes(std::string_view bytes);

class FrameLog : public pc::MachineObserver {
  public:
    struct FrameRecord {
        std::int64_t number = 0;
        pc::Nanos time = 0;
        std::uint64_t hash = 0;
    };

    void OnFrame(const pc::FrameView& frame) override;
    void OnVideoMode(pc::Nanos time, std::uint8_t mode) override;

    const std::vector<FrameRecord>& frames() const { return frames_; }
    // Machine times of the mode sets, for the length of the graphics part of a run.
    const std::vector<std::pair<pc::Nanos, std::uint8_t>>& modeChanges() const { return modes_; }

  private:
    std::vector<FrameRecord> frames_;
    std::vector<std::pair<pc::Nanos, std::uint8_t>> modes_;
    struct Recent {
        pc::LastFrame frame;
        std::uint64_t hash = 0;
    };
    static constexpr std::size_t kRecentFrames = 4;
    std::array<Recent, kRecentFrames> recent_;  // the last distinct frames and their hashes
    std::size_t nextRecent_ = 0;                // the oldest, replaced next
};

}  // namespace tovel::test
