// Frame comparison and the colour table's expansion to 8-bit colours.
#include "machine/frames.h"

#include <algorithm>

namespace pc {

bool LastFrame::Same(const FrameView& frame) const {
    if (!kept_ || frame.mode != mode_) return false;
    if (frame.textMode())
        return *frame.text == text_ && CursorShown(frame.number) == CursorShown(number_) &&
               BlinkingShown(frame.number) == BlinkingShown(number_);
    return *frame.dac == dac_ && std::equal(pixels_.begin(), pixels_.end(), frame.pixels.begin());
}

bool LastFrame::Keep(const FrameView& frame) {
    if (Same(frame)) return false;
    kept_ = true;
    pixels_.assign(frame.pixels.begin(), frame.pixels.end());
    dac_ = *frame.dac;
    text_ = frame.text ? *frame.text : TextScreen{};
    number_ = frame.number;
    time_ = frame.time;
    mode_ = frame.mode;
    return true;
}

FrameView LastFrame::view() const {
    return {number_, time_,
            mode_,   std::span<const std::uint8_t, kScreenBytes>(pixels_.data(), kScreenBytes),
            &dac_,   &text_};
}

RgbTable ExpandDac(const Dac::Table& dac) {
    RgbTable rgb;
    for (int i = 0; i < Dac::kEntries; ++i)
        rgb[i] = {Expand6To8(dac[i * 3]), Expand6To8(dac[i * 3 + 1]), Expand6To8(dac[i * 3 + 2])};
    return rgb;
}

}  // namespace pc
