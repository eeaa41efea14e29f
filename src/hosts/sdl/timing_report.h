// With TOVEL_TIMING_REPORT set, the window host's pacing is reported on standard error at
// the end of the run: the benchmark of the window host reads it.
#pragma once

#include <cstdint>

#include "machine/machine_time.h"

namespace hosts {

class TimingReport {
  public:
    TimingReport();

    void Start();
    // The window and sound ready, and the first picture on show, on the system's clock, so
    // that a benchmark can tell how long after it started the program these took.
    void Ready();
    void Shown();
    void Tick();
    void Print(pc::Nanos machineTime, bool soundClock) const;

  private:
    bool enabled_;
    double startWall_ = 0;
    double firstTick_ = 0;
    double lastTick_ = 0;
    double ready_ = 0;  // seconds since 1970
    double shown_ = 0;
    std::int64_t ticks_ = 0;
};

}  // namespace hosts
