// Frame comparison and the colour table's expansion to 8-bit colours.
#include "machine/frames.h"

#include <algorithm>

namespace pc {

bool LastFrame::Same(std::span<const std::uint8_t> pixels, const Dac::Table& dac) const {
    return kept_ && dac_ == dac && std::equal(pixels_.begin(), pixels_.end(), pixels.begin());
}

bool LastFrame::Keep(const FrameView& frame) {
    if (Same(frame.pixels, *frame.dac)) return false;
    kept_ = true;
    pixels_.assign(frame.pixels.begin(), frame.pixels.end());
    dac_ = *frame.dac;
    return true;
}

RgbTable ExpandDac(const Dac::Table& dac) {
    RgbTable rgb;
    for (int i = 0; i < Dac::kEntries; ++i)
        rgb[i] = {Expand6To8(dac[i * 3]), Expand6To8(dac[i * 3 + 1]), Expand6To8(dac[i * 3 + 2])};
    return rgb;
}

}  // namespace pc
