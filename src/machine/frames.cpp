// Frame comparison and the colour table's expansion to 8-bit colours.
#include "machine/frames.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

// Every frame is compared with the one on show. Natively memcmp is the fastest way; in
// WebAssembly it goes byte by byte, so there the comparison goes eight bytes at a time.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
#if defined(__EMSCRIPTEN__)
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= a.size(); i += sizeof(std::uint64_t)) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, &a[i], sizeof x);
        std::memcpy(&y, &b[i], sizeof y);
        if (x != y) return false;
    }
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(),
                      b.begin() + static_cast<std::ptrdiff_t>(i));
#else
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
#endif
}

}  // namespace

bool LastFrame::Same(const FrameView& frame) const {
    if (!kept_ || frame.mode != mode_) return false;
    if (frame.textMode())
        return *frame.text == text_ && CursorShown(frame.number) == CursorShown(number_) &&
               BlinkingShown(frame.number) == BlinkingShown(number_);
    return *frame.dac == dac_ && SameBytes(pixels_, frame.pixels);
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
