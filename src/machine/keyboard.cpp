// The keyboard controller's port and the BIOS keystroke queue.
#include "machine/keyboard.h"

namespace pc {

// Press sets the port byte and queues a keystroke, Release sets the port alone; TakeKey returns
// the oldest keystroke, scan code in the high byte: Space (39h, 20h) gives 3920h.
void Keyboard::Press(std::uint8_t scanCode, std::uint8_t character) {
    dataPort_ = scanCode;
    if (queue_.size() < kQueueSize)
        queue_.push_back(static_cast<std::uint16_t>(scanCode << 8 | character));
}

void Keyboard::Release(std::uint8_t scanCode) {
    dataPort_ = static_cast<std::uint8_t>(scanCode | kScanReleaseBit);
}

std::uint16_t Keyboard::TakeKey() {
    if (queue_.empty()) return 0;
    const std::uint16_t key = queue_.front();
    queue_.pop_front();
    return key;
}

}  // namespace pc
