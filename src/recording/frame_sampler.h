// The moments of a recording's frames, as a camera takes them: output frame k shows what
// the screen showed at its moment, whichever VGA frame that was. At the VGA's own rate
// the moments are the VGA frames' own; at another rate they are evenly spaced from the
// recording's start, and a VGA frame is shown by as many output frames as fall within it
// (none, one or more).
#pragma once

#include <cstdint>

#include "machine/machine_time.h"

namespace recording {

// Frames per second as a fraction.
struct FrameRate {
    std::int64_t num = 0;
    std::int64_t den = 1;
};

// The VGA's own rate in mode 13h, 25,175,000 / 359,200 (70.086) frames per second.
inline constexpr FrameRate kVgaFrameRate{pc::kDotClockHz, pc::kDotsPerFrame};

class FrameSampler {
  public:
    // The first output frame is at start, or at the VGA's own rate the first VGA frame at
    // or after start.
    FrameSampler(FrameRate rate, pc::Nanos start);

    // The moment output frame k shows.
    pc::Nanos TimeOf(std::int64_t k) const;

    // Counts off the output frames due before time t that were not yet counted; a frame
    // on show until t fills exactly these.
    std::int64_t TakeBefore(pc::Nanos t);
    std::int64_t taken() const { return taken_; }
    pc::Nanos end() const { return TimeOf(taken_); }  // where the frames taken so far end

    FrameRate rate() const { return rate_; }

  private:
    FrameRate rate_;
    bool vgaRate_;
    pc::Nanos start_;
    std::int64_t firstVgaFrame_ = 0;
    std::int64_t taken_ = 0;
};

}  // namespace recording
