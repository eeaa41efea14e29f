// The VGA colour table (DAC) with its port protocol: a write index, a read index and a
// component counter that advances the index after every third value. Values are 6 bits.
#pragma once

#include <array>
#include <cstdint>

#include "machine/pc.h"

namespace pc {

class Dac {
  public:
    static constexpr int kEntries = kDacEntries;
    using Table = std::array<std::uint8_t, kDacBytes>;

    void SetWriteIndex(std::uint8_t index);
    void SetReadIndex(std::uint8_t index);
    void WriteData(std::uint8_t value);
    std::uint8_t ReadData();

    const Table& table() const { return table_; }
    void Reset();  // a mode set loads the default table; ours is all black

  private:
    Table table_{};
    std::uint8_t writeIndex_ = 0;
    std::uint8_t writeComponent_ = 0;
    std::uint8_t readIndex_ = 0;
    std::uint8_t readComponent_ = 0;
};

}  // namespace pc
