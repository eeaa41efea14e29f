// Nearest-neighbour row and column maps, and the changed rows painted into the window's surface.
#include "hosts/sdl/surface_painter.h"

#include <algorithm>
#include <cstring>

namespace hosts {
namespace {

constexpr int kRgbBytes = 3;
constexpr int kSurfaceBytesPerPixel = 4;

}  // namespace

std::vector<int> NearestRows(int height, int rows) {
    std::vector<int> source(static_cast<std::size_t>(std::max(rows, 0)));
    for (int d = 0; d < rows; ++d)
        source[static_cast<std::size_t>(d)] =
            static_cast<int>((2 * static_cast<std::int64_t>(d) + 1) * height /
                             (2 * static_cast<std::int64_t>(rows)));
    return source;
}

void ScaledImage::Draw(std::span<const std::uint8_t> rgb, int width, int height,
                       SDL_Surface& surface, const SDL_Rect& picture, bool everything,
                       std::vector<SDL_Rect>& changed) {
    const SDL_PixelFormat& format = *surface.format;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kRgbBytes;
    if (everything || width != width_ || height != height_ ||
        !SDL_RectEquals(&picture, &picture_) || drawn_.size() != rgb.size()) {
        everything = true;
        width_ = width;
        height_ = height;
        picture_ = picture;
        columns_ = NearestRows(width, picture.w);
        rows_ = NearestRows(height, picture.h);
        row_.resize(static_cast<std::size_t>(width));
        drawn_.assign(rgb.begin(), rgb.end());
    }
    int bandStart = -1;  // the first line of the run of changed lines being written
    int lastRow = -1;    // the source row of the line before, and whether it changed
    bool lastChanged = false;
    auto* const pixels = static_cast<std::uint8_t*>(surface.pixels);
    auto lineAt = [&](int d) {
        return reinterpret_cast<Uint32*>(pixels + (picture.y + d) * surface.pitch) + picture.x;
    };
    for (int d = 0; d <= picture.h; ++d) {
        bool lineChanged = false;
        if (d < picture.h) {
            const int y = rows_[static_cast<std::size_t>(d)];
            if (y != lastRow) {
                const std::uint8_t* source = rgb.data() + static_cast<std::size_t>(y) * rowBytes;
                std::uint8_t* drawn = drawn_.data() + static_cast<std::size_t>(y) * rowBytes;
                lastChanged = everything || std::memcmp(source, drawn, rowBytes) != 0;
                if (lastChanged) {
                    std::memcpy(drawn, source, rowBytes);
                    for (int x = 0; x < width; ++x, source += kRgbBytes)
                        row_[static_cast<std::size_t>(x)] = Uint32{source[0]} << format.Rshift |
                                                            Uint32{source[1]} << format.Gshift |
                                                            Uint32{source[2]} << format.Bshift |
                                                            format.Amask;
                    Uint32* line = lineAt(d);
                    for (int x = 0; x < picture.w; ++x)
                        line[x] =
                            row_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(x)])];
                }
                lastRow = y;
            } else if (lastChanged) {
                std::memcpy(lineAt(d), lineAt(d - 1),
                            static_cast<std::size_t>(picture.w) * kSurfaceBytesPerPixel);
            }
            lineChanged = lastChanged;
        }
        if (lineChanged && bandStart < 0) bandStart = d;
        if (!lineChanged && bandStart >= 0) {
            changed.push_back({picture.x, picture.y + bandStart, picture.w, d - bandStart});
            bandStart = -1;
        }
    }
}

SurfacePainter::SurfacePainter(SDL_Window* window, PictureRectFor pictureRect)
    : window_(window), pictureRect_(pictureRect) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (Drawable(surface)) surface_ = surface;
}

bool SurfacePainter::Drawable(const SDL_Surface* surface) {
    if (!surface) return false;
    const SDL_PixelFormat& format = *surface->format;
    return format.BytesPerPixel == kSurfaceBytesPerPixel && format.Rloss == 0 &&
           format.Gloss == 0 && format.Bloss == 0 && !SDL_MUSTLOCK(surface);
}

void SurfacePainter::Paint(std::span<const std::uint8_t> rgb, int width, int height) {
    if (lost_) {
        // A resized window has a new surface.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!Drawable(surface)) return;
        surface_ = surface;
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    }
    const SDL_Rect picture = pictureRect_(surface_->w, surface_->h);
    changed_.clear();
    if (!rgb.empty()) image_.Draw(rgb, width, height, *surface_, picture, lost_, changed_);
    const bool wasLost = lost_;
    lost_ = false;
    const int presented = wasLost ? SDL_UpdateWindowSurface(window_)
                          : changed_.empty()
                              ? 0
                              : SDL_UpdateWindowSurfaceRects(window_, changed_.data(),
                                                             static_cast<int>(changed_.size()));
    // A window resized since its surface was taken has a new one: all again, once.
    if (presented != 0 && !wasLost) {
        lost_ = true;
        Paint(rgb, width, height);
    }
}

}  // namespace hosts
