// Previews for looking at the pictures: binary PPM images, as the screen would show them.
#pragma once

#include <filesystem>

#include "canvas.h"

namespace tovel::art {

void WritePpm(const Picture& picture, const std::filesystem::path& path);

}  // namespace tovel::art
