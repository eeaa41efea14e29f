// The picture drawn by the CPU straight into the window's own image, where no GPU draws:
// each changed row of the frame (the presentation stage's colour numbers, a picture's or a
// text screen's scanned dots) turned into the window's pixels by the stage and scaled
// (nearest-neighbour) in one pass, only the changed part of each row written, and only the
// rectangles around the changed rows presented; the border cleared only when the window's size or
// contents were lost. It replaces SDL's renderer there, which scales the whole picture and clears
// the window on every present.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "display/frame_pixels.h"

namespace hosts {

// The destination rows that show each source row when height rows fill rows lines, nearest
// neighbour: line d shows row (2d + 1) * height / (2 * rows).
std::vector<int> NearestRows(int height, int rows);

class ScaledImage {
  public:
    // Two runs of changed lines are presented as one rectangle where that adds no more than
    // this many unchanged dots (16 lines of a picture at 4 x): a picture revealed every
    // other line goes to the window system in one piece, not in a hundred.
    static constexpr std::int64_t kRectangleCostDots = 16 * 1280;

    // Draws image into the 32-bit pixels of surface at picture, only what differs from the
    // image drawn before (all with everything true); appends the rectangles written to
    // changed, one around each run of changed lines or each group of nearby runs.
    void Draw(const display::Source& image, SDL_Surface& surface, const SDL_Rect& picture,
              bool everything, std::vector<SDL_Rect>& changed);

  private:
    // The part of a source row that changed since it was drawn.
    struct Span {
        int first = 0;
        int end = 0;  // one past the last changed dot; first == end: nothing changed
    };

    // Takes the image's size and place on the surface, drawing all again when they change.
    bool Reset(const display::Source& image, const SDL_Rect& picture);
    // What of source row y changed since drawn, that part in the window's pixel format in row_.
    Span ConvertRow(const display::Source& image, int y, bool everything, bool coloursChanged);
    // The span's dots from row_ on one line, scaled.
    void WriteLine(Uint32* line, Span span) const;

    // What was drawn last: the image's colour numbers and its colours before the ones being
    // drawn.
    std::vector<std::uint8_t> numbers_;
    display::Palette32 drawnPalette_{};
    display::Palette32 palette_{};       // the colours being drawn, in the window's pixel format
    std::vector<std::uint8_t> scanned_;  // a text screen's row of numbers
    std::vector<int> columns_;           // the source column of each destination column
    std::vector<int> firstColumns_;      // the first destination column of each source column
    std::vector<int> rows_;              // the source row of each destination line
    std::vector<Uint32> row_;            // one source row in the window's pixel format
    std::vector<Uint32> scaledRow_;      // that row scaled, copied to each line that shows it
    SDL_Rect picture_{};
    int width_ = 0;
    int height_ = 0;
    int factor_ = 0;  // destination columns per source column when it is whole, else 0
};

class SurfacePainter {
  public:
    // Where the picture goes in a window of this size.
    using PictureRectFor = SDL_Rect (*)(int windowWidth, int windowHeight);

    // A painter for window; false from usable() where the window's surface is not one of
    // 32 bits a pixel, 8 a colour, that can be written without locking.
    SurfacePainter(SDL_Window* window, PictureRectFor pictureRect);
    bool usable() const { return surface_ != nullptr; }

    // Draws image (null: nothing on show) and presents what changed.
    void Paint(const display::Source* image);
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
