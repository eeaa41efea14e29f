// Sets the icon embedded at build time (kWindowIconRgb) on the window.
#include "hosts/sdl/window_icon.h"

#include <cmath>

namespace hosts {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr int kBitsPerPixel = 8 * kBytesPerPixel;

}  // namespace

void SetWindowIcon(SDL_Window* window) {
    const int side = static_cast<int>(std::lround(std::sqrt(kWindowIconRgbSize / kBytesPerPixel)));
    if (static_cast<std::size_t>(side) * side * kBytesPerPixel != kWindowIconRgbSize) return;
    // SDL copies the pixels; the surface only borrows them, hence the cast.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(kWindowIconRgb), side, side, kBitsPerPixel, side * kBytesPerPixel,
        SDL_PIXELFORMAT_RGB24);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace hosts
