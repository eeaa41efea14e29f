#include "gfx/pcx.h"

namespace tovel {

void LoadPcx(std::string_view, Palette, PictureBuffer) {}

}  // namespace tovel
