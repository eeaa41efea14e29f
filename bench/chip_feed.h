// The chip emulator fed a run's register writes (a VGM file of --record-opl), each at the
// sample pair its time falls on, and rendered at the chip's rate: what bench/chip_alone
// and the page's bench's paced chip (chip_paced.cpp) both time.
#pragma once

#include <adplug/nemuopl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "music/vgm_reader.h"
#include "sound/chip_renderer.h"

namespace tovel::bench {

inline constexpr std::int64_t kVgmRate = 44'100;

inline std::int64_t PairAt(std::int64_t vgmSample) {
    return vgmSample * sound::kOplNativeRate / kVgmRate;
}

class ChipFeed {
  public:
    explicit ChipFeed(const test::Vgm& vgm) : vgm_(vgm), opl_(sound::kOplNativeRate) {
        opl_.init();
    }

    std::int64_t totalPairs() const { return PairAt(vgm_.totalSamples); }
    std::int64_t rendered() const { return done_; }

    // Renders up to pair end (at most the run's end) into out, which holds at least
    // end - rendered() pairs; each write at its own pair, as the program's renderer does.
    void RenderUntil(std::int64_t end, std::vector<std::int16_t>& out) {
        end = std::min(end, totalPairs());
        while (done_ < end) {
            while (next_ < vgm_.writes.size() && PairAt(vgm_.writes[next_].sample) <= done_) {
                opl_.write(vgm_.writes[next_].reg, vgm_.writes[next_].value);
                ++next_;
            }
            std::int64_t until = end;
            if (next_ < vgm_.writes.size())
                until = std::min(until, PairAt(vgm_.writes[next_].sample));
            opl_.update(out.data(), static_cast<int>(until - done_));
            done_ = until;
        }
    }

  private:
    const test::Vgm& vgm_;
    CNemuopl opl_;
    std::int64_t done_ = 0;
    std::size_t next_ = 0;  // the first write not yet made
};

}  // namespace tovel::bench
