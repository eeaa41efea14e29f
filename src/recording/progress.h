// What a recording tells on standard error: while a headless run records, a progress bar
// when that is a terminal; at the end, one summary line.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "machine/machine_time.h"

namespace recording {

struct ProgressState {
    pc::Nanos machineTime = 0;  // how far the run has come
    std::int64_t frames = 0;    // frames written
    double wallSeconds = 0;     // since the recording started
};

// expected: the machine time of a whole run, the 100 % of the bar.
std::string ProgressLine(const ProgressState& state, pc::Nanos expected);
std::string SummaryLine(const ProgressState& state, pc::Nanos recorded, const std::string& file);

class RecordingProgress {
  public:
    // out: where the lines go, nullptr for none; bar: draw the bar (out is a terminal).
    RecordingProgress(std::FILE* out, bool bar, std::string file, pc::Nanos expected);

    void Update(pc::Nanos machineTime, std::int64_t frames);
    void Finish(pc::Nanos recorded);
    void Clear();  // takes the bar away, for a message in its place

  private:
    double WallSeconds() const;

    std::FILE* out_;
    bool bar_;
    std::string file_;
    pc::Nanos expected_;
    ProgressState state_;
    std::chrono::steady_clock::time_point start_;
    double lastDrawn_ = -1;
};

}  // namespace recording
