// The frame log: a hash of every displayed frame and its mode changes.
#include "harness/frame_log.h"

#include <algorithm>

#include <cstring>
#include <vector>

#include "display/display_image.h"

namespace tovel::test {
namespace {

// 64-bit FNV-1a over 8-byte words: fast and stable across runs and machines.
std::uint64_t ContinueHash(std::uint64_t hash, const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * kPrime;
    }
    for (; i < size; ++i) hash = (hash ^ data[i]) * kPrime;
    return hash;
}

constexpr std::uint64_t kHashSeed = 0xcbf29ce484222325ULL;

}  // namespace

std::uint64_t HashFrame(const pc::FrameView& frame) {
    if (frame.textMode()) {
        std::vector<std::uint8_t> scanned(display::kLargestDisplayRgbBytes);
        const int width = display::RenderDisplay(frame, scanned);
        return ContinueHash(
            kHashSeed, scanned.data(),
            static_cast<std::size_t>(width) * display::kDisplayHeight * display::kDisplayDotBytes);
    }
    std::uint64_t hash = ContinueHash(kHashSeed, frame.pixels.data(), frame.pixels.size());
    return ContinueHash(hash, frame.dac->data(), frame.dac->size());
}

std::uint64_t HashBytes(std::string_view bytes) {
    return ContinueHash(kHashSeed, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        bytes.size());
}

void FrameLog::OnVideoMode(pc::Nanos time, std::uint8_t mode) {
    modes_.emplace_back(time, mode);
}

void FrameLog::OnFrame(const pc::FrameView& frame) {
    // Most frames repeat one of the last few (a text screen's cursor and blinking text cycle
    // through four looks): hash only a frame that is none of them.
    const auto seen = std::ranges::find_if(
        recent_, [&](const Recent& recent) { return recent.frame.Same(frame); });
    std::uint64_t hash = 0;
    if (seen != recent_.end()) {
        hash = seen->hash;
    } else {
        Recent& oldest = recent_[nextRecent_];
        nextRecent_ = (nextRecent_ + 1) % recent_.size();
        oldest.frame.Keep(frame);
        oldest.hash = hash = HashFrame(frame);
    }
    frames_.push_back({frame.number, frame.time, hash});
}

}  // namespace tovel::test
