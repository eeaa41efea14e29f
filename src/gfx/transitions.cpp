#include "gfx/transitions.h"

#include "gfx/screen.h"

namespace tovel {

void InterlaceReveal(std::span<const std::uint8_t, pc::kScreenBytes> picture) { ShowPicture(picture); }
void BlockWipe(std::span<const std::uint8_t, pc::kScreenBytes> picture) { ShowPicture(picture); }

}  // namespace tovel
