// The LZW encoder: strings coded by a table of (code, symbol) successors, cleared when full.
#include "recording/gif_lzw.h"

namespace recording {
namespace {

constexpr int kTableSize = 1 << kGifLargestCodeBits;
constexpr int kSymbols = 256;

class BitPacker {
  public:
    explicit BitPacker(std::vector<std::uint8_t>& out) : out_(out) {}
    void Put(int code, int bits) {
        buffer_ |= static_cast<std::uint32_t>(code) << count_;
        count_ += bits;
        for (; count_ >= 8; count_ -= 8, buffer_ >>= 8)
            out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
    }
    void End() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
        buffer_ = 0;
        count_ = 0;
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
};

}  // namespace

std::vector<std::uint8_t> GifLzwEncode(std::span<const std::uint8_t> indices, int minCodeSize) {
    std::vector<std::uint8_t> out;
    BitPacker packer(out);
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    // The code of a string followed by a symbol, by the string's code; 0 for none (every
    // code made here is above the end code).
    std::vector<std::uint16_t> next(static_cast<std::size_t>(kTableSize) * kSymbols, 0);
    int bits = minCodeSize + 1;
    int free = end + 1;
    // A decoder widens its codes once its own next free code no longer fits: it adds each
    // entry one code later than the encoder does, so the encoder widens after writing a
    // code when the free code before this code's own entry no longer fits.
    const auto put = [&](int code) {
        packer.Put(code, bits);
        if (free >= (1 << bits) && bits < kGifLargestCodeBits) ++bits;
    };
    put(clear);
    if (indices.empty()) {
        put(end);
        packer.End();
        return out;
    }
    int prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const int symbol = indices[i];
        std::uint16_t& known = next[static_cast<std::size_t>(prefix) * kSymbols + symbol];
        if (known != 0) {
            prefix = known;
            continue;
        }
        put(prefix);
        if (free < kTableSize) {
            known = static_cast<std::uint16_t>(free++);
        } else {
            put(clear);
            std::fill(next.begin(), next.end(), 0);
            bits = minCodeSize + 1;
            free = end + 1;
        }
        prefix = symbol;
    }
    put(prefix);
    put(end);
    packer.End();
    return out;
}

}  // namespace recording
