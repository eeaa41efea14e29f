// The frame moments: VGA frames at the VGA's rate, else even steps from the start.
#include "recording/frame_sampler.h"

namespace recording {

FrameSampler::FrameSampler(FrameRate rate, pc::Nanos start)
    : rate_(rate),
      vgaRate_(rate.num == kVgaFrameRate.num && rate.den == kVgaFrameRate.den),
      start_(start) {
    if (vgaRate_) {
        firstVgaFrame_ = pc::FramesStartedAt(start);
        if (pc::IsFrameStart(start)) --firstVgaFrame_;
    }
}

pc::Nanos FrameSampler::TimeOf(std::int64_t k) const {
    if (vgaRate_) return pc::VsyncStart(firstVgaFrame_ + k);
    // The first nanosecond at or after the exact moment k * den / num seconds.
    const std::int64_t scaled = k * rate_.den * pc::kNanosPerSecond;
    return start_ + (scaled + rate_.num - 1) / rate_.num;
}

std::int64_t FrameSampler::TakeBefore(pc::Nanos t) {
    std::int64_t count = 0;
    while (TimeOf(taken_) < t) {
        ++taken_;
        ++count;
    }
    return count;
}

}  // namespace recording
