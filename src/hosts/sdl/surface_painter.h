// The picture drawn by the CPU straight into the window's own image, where no GPU draws:
// each changed row of the RGB image turned into the window's pixels and scaled
// (nearest-neighbour) in one pass, only the changed rows written and presented, the
// border cleared only when the window's size or contents were lost. It replaces SDL's
// renderer there, which scales the whole picture and clears the window on every present.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

namespace hosts {

// The destination rows that show each source row when height rows fill rows lines, nearest
// neighbour: line d shows row (2d + 1) * height / (2 * rows).
std::vector<int> NearestRows(int height, int rows);

class ScaledImage {
  public:
    // Draws rgb (width x height dots, red, green, blue, rows packed) into the 32-bit
    // pixels of surface at picture, only the rows that differ from the image drawn before
    // (all with everything true); appends the rectangles written to changed.
    void Draw(std::span<const std::uint8_t> rgb, int width, int height, SDL_Surface& surface,
              const SDL_Rect& picture, bool everything, std::vector<SDL_Rect>& changed);

  private:
    std::vector<std::uint8_t> drawn_;  // the image drawn last
    std::vector<int> columns_;         // the source column of each destination column
    std::vector<int> rows_;            // the source row of each destination line
    std::vector<Uint32> row_;          // one source row in the window's pixel format
    SDL_Rect picture_{};
    int width_ = 0;
    int height_ = 0;
};

class SurfacePainter {
  public:
    // Where the picture goes in a window of this size.
    using PictureRectFor = SDL_Rect (*)(int windowWidth, int windowHeight);

    // A painter for window; false from usable() where the window's surface is not one of
    // 32 bits a pixel, 8 a colour, that can be written without locking.
    SurfacePainter(SDL_Window* window, PictureRectFor pictureRect);
    bool usable() const { return surface_ != nullptr; }

    // Draws rgb (width x height dots; empty: nothing on show) and presents what changed.
    void Paint(std::span<const std::uint8_t> rgb, int width, int height);
    // The window's contents were lost (uncovered, resized, fullscreen): all is drawn again.
    void Invalidate() { lost_ = true; }

  private:
    static bool Drawable(const SDL_Surface* surface);

    SDL_Window* window_;
    PictureRectFor pictureRect_;
    SDL_Surface* surface_ = nullptr;  // the window's, owned by SDL
    ScaledImage image_;
    std::vector<SDL_Rect> changed_;
    bool lost_ = true;
};

}  // namespace hosts
