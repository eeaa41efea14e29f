// The progress bar on a terminal and the summary line of a recording.
#include "recording/progress.h"

#include <algorithm>
#include <cstdio>

namespace recording {
namespace {

constexpr int kBarWidth = 30;
constexpr double kRedrawSeconds = 0.1;
constexpr double kLastPercentBeforeEnd = 99;  // the run may outlast its expected time

double Speed(const ProgressState& state) {
    return state.wallSeconds > 0 ? pc::ToSeconds(state.machineTime) / state.wallSeconds : 0;
}

}  // namespace

std::string ProgressLine(const ProgressState& state, pc::Nanos expected) {
    const double share =
        expected > 0 ? 100.0 * static_cast<double>(state.machineTime) / expected : 0;
    const double percent = std::clamp(share, 0.0, kLastPercentBeforeEnd);
    const int filled = static_cast<int>(percent * kBarWidth / 100);
    char line[160];
    std::snprintf(line, sizeof line, "recording [%s%s] %3.0f%%  %lld frames  %.1fx real time",
                  std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
                  percent, static_cast<long long>(state.frames), Speed(state));
    return line;
}

std::string SummaryLine(const ProgressState& state, pc::Nanos recorded, const std::string& file) {
    char line[160];
    std::snprintf(line, sizeof line, "recorded %lld %s (%.2f s) in %.1f s, %.1fx real time: ",
                  static_cast<long long>(state.frames), state.frames == 1 ? "frame" : "frames",
                  pc::ToSeconds(recorded), state.wallSeconds, Speed(state));
    return "tovel: " + std::string(line) + file;
}

RecordingProgress::RecordingProgress(std::FILE* out, bool bar, std::string file, pc::Nanos expected)
    : out_(out),
      bar_(bar && out),
      file_(std::move(file)),
      expected_(expected),
      start_(std::chrono::steady_clock::now()) {}

double RecordingProgress::WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RecordingProgress::Update(pc::Nanos machineTime, std::int64_t frames) {
    state_.machineTime = machineTime;
    state_.frames = frames;
    if (!bar_) return;
    state_.wallSeconds = WallSeconds();
    if (lastDrawn_ >= 0 && state_.wallSeconds - lastDrawn_ < kRedrawSeconds) return;
    lastDrawn_ = state_.wallSeconds;
    std::fprintf(out_, "\r%s", ProgressLine(state_, expected_).c_str());
    std::fflush(out_);
}

void RecordingProgress::Finish(pc::Nanos recorded) {
    if (!out_) return;
    state_.wallSeconds = WallSeconds();
    Clear();  // the summary takes the bar's place
    std::fprintf(out_, "%s\n", SummaryLine(state_, recorded, file_).c_str());
    std::fflush(out_);
}

void RecordingProgress::Clear() {
    if (bar_ && lastDrawn_ >= 0) std::fputs("\r\x1b[K", out_);
    lastDrawn_ = -1;
}

}  // namespace recording
