// The PCX picture loader: a 320x200 8-bit run-length encoded picture with its 256-colour
// palette appended. Any failure ends the program with a run-time error naming the file.
#pragma once

#include <string_view>

#include "gfx/types.h"

namespace tovel {

void LoadPcx(std::string_view fileName, Palette palette, PictureBuffer picture);

}  // namespace tovel
