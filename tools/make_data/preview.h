// Previews for looking at the pictures: binary PPM images, as the screen would show them.
#pragma once

#include <filesystem>

#include "canvas.h"

namespace tovel::art {

void WritePpm(const Picture& picture, const std::filesystem::path& path);
// Every picture as a PPM image, the static scene's two in their window over a sample of
// static.
void WritePreviews(const std::filesystem::path& directory);

}  // namespace tovel::art
