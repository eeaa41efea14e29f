// The program's icon on the window, the same picture as the desktop's icon.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace hosts {

// A square image, 3 bytes a pixel, rows top to bottom; made by the data generator.
extern const std::uint8_t kWindowIconRgb[];
extern const std::size_t kWindowIconRgbSize;

// Leaves the window without an icon when the embedded image is not a square.
void SetWindowIcon(SDL_Window* window);

}  // namespace hosts
