// Nearest-neighbour row and column maps, and the changed rows painted into the window's surface.
#include "hosts/sdl/surface_painter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hosts {
namespace {

constexpr int kSurfaceBytesPerPixel = 4;

// The surface's pixels as the stage writes them (8 bits a colour: SurfacePainter::Drawable).
display::PixelLayout LayoutOf(const SDL_PixelFormat& format) {
    return {format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

// count dots, each written factor times in a row; a whole factor known when compiled lets
// the compiler write several dots at once.
template <int kFactor>
void Repeat(const Uint32* dots, int count, Uint32* out) {
    int x = 0;
#if defined(__SSE2__)
    // Four dots at a time, each spread over a register of four and stored as one.
    constexpr int kLanes = 4;
    if constexpr (kFactor >= kLanes) {
        for (; x + kLanes <= count; x += kLanes, out += kLanes * kFactor) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + x));
            const __m128i spread[kLanes] = {
                _mm_shuffle_epi32(four, 0x00), _mm_shuffle_epi32(four, 0x55),
                _mm_shuffle_epi32(four, 0xAA), _mm_shuffle_epi32(four, 0xFF)};
            for (int lane = 0; lane < kLanes; ++lane) {
                Uint32* at = out + lane * kFactor;
                for (int i = 0; i + kLanes <= kFactor; i += kLanes)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), spread[lane]);
                // The rest overlaps the last store: the same dot again.
                if constexpr (kFactor % kLanes != 0)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + kFactor - kLanes),
                                     spread[lane]);
            }
        }
    }
#endif
    for (; x < count; ++x, out += kFactor)
        for (int i = 0; i < kFactor; ++i) out[i] = dots[x];
}

using RepeatDots = void (*)(const Uint32*, int, Uint32*);
// By whole factor; the window's sizes at --scale 1 to 8 and most fullscreen ones.
constexpr RepeatDots kRepeatByFactor[] = {nullptr,   Repeat<1>, Repeat<2>, Repeat<3>, Repeat<4>,
                                          Repeat<5>, Repeat<6>, Repeat<7>, Repeat<8>};
constexpr int kMostRepeated = static_cast<int>(std::size(kRepeatByFactor)) - 1;

// Whether two runs of changed lines are better presented as one rectangle: the window
// system's cost of a rectangle is about that of copying this many unchanged dots.
bool Near(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    const std::int64_t unchanged =
        std::int64_t{both.w} * both.h - std::int64_t{a.w} * a.h - std::int64_t{b.w} * b.h;
    return unchanged <= ScaledImage::kRectangleCostDots;
}

}  // namespace

std::vector<int> NearestRows(int height, int rows) {
    std::vector<int> source(static_cast<std::size_t>(std::max(rows, 0)));
    for (int d = 0; d < rows; ++d)
        source[static_cast<std::size_t>(d)] =
            static_cast<int>((2 * static_cast<std::int64_t>(d) + 1) * height /
                             (2 * static_cast<std::int64_t>(rows)));
    return source;
}

bool ScaledImage::Reset(const display::Source& image, const SDL_Rect& picture) {
    if (image.width() == width_ && image.height() == height_ && SDL_RectEquals(&picture, &picture_))
        return false;
    width_ = image.width();
    height_ = image.height();
    picture_ = picture;
    columns_ = NearestRows(width_, picture.w);
    rows_ = NearestRows(height_, picture.h);
    firstColumns_.resize(static_cast<std::size_t>(width_) + 1);
    for (int x = 0; x <= width_; ++x)
        firstColumns_[static_cast<std::size_t>(x)] = static_cast<int>(
            std::lower_bound(columns_.begin(), columns_.end(), x) - columns_.begin());
    const int factor = picture.w % width_ == 0 ? picture.w / width_ : 0;
    factor_ = factor <= kMostRepeated ? factor : 0;
    row_.resize(static_cast<std::size_t>(width_));
    scaledRow_.resize(static_cast<std::size_t>(picture.w));
    scanned_.resize(static_cast<std::size_t>(width_));
    numbers_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    return true;
}

ScaledImage::Span ScaledImage::ConvertRow(const display::Source& image, int y, bool everything,
                                          bool coloursChanged) {
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    const std::size_t width = static_cast<std::size_t>(width_);
    Span span{0, width_};
    const std::uint8_t* numbers = image.Numbers(y, scanned_.data());
    std::uint8_t* drawn = numbers_.data() + at;
    // A dot changed where its colour did: its number, or the colour of its number.
    const auto same = [&](int x) {
        const std::size_t i = static_cast<std::size_t>(x);
        return coloursChanged ? palette_[numbers[i]] == drawnPalette_[drawn[i]]
                              : numbers[i] == drawn[i];
    };
    if (!everything) {
        if (!coloursChanged && std::memcmp(numbers, drawn, width) == 0) return {};
        while (span.first < width_ && same(span.first)) ++span.first;
        if (span.first == width_) {
            std::memcpy(drawn, numbers, width);
            return {};
        }
        while (same(span.end - 1)) --span.end;
    }
    std::memcpy(drawn, numbers, width);
    display::ConvertRow(numbers, palette_, span.first, span.end, row_.data());
    return span;
}

void ScaledImage::WriteLine(Uint32* line, Span span) const {
    const int first = firstColumns_[static_cast<std::size_t>(span.first)];
    if (factor_ > 0) {
        kRepeatByFactor[factor_](row_.data() + span.first, span.end - span.first, line + first);
        return;
    }
    const int end = firstColumns_[static_cast<std::size_t>(span.end)];
    for (int d = first; d < end; ++d)
        line[d] = row_[static_cast<std::size_t>(columns_[static_cast<std::size_t>(d)])];
}

void ScaledImage::Draw(const display::Source& image, SDL_Surface& surface, const SDL_Rect& picture,
                       bool everything, std::vector<SDL_Rect>& changed) {
    if (image.width() <= 0 || image.height() <= 0) return;
    if (Reset(image, picture)) everything = true;
    drawnPalette_ = palette_;
    palette_ = display::PackColours(image.colours(), LayoutOf(*surface.format));
    const bool coloursChanged = palette_ != drawnPalette_;
    auto* const pixels = static_cast<std::uint8_t*>(surface.pixels);
    const std::size_t firstBand = changed.size();
    // The run of changed lines being written: its first line and its columns.
    int bandStart = -1;
    int bandFirst = picture.w;
    int bandEnd = 0;
    int lastRow = -1;  // the source row of the line before, and what of it changed
    Span span;
    // That row is scaled once, when a line first shows it, and every line showing it is a
    // copy: copies into the window system's image cost less than scaling into it.
    bool scaled = false;
    for (int d = 0; d <= picture.h; ++d) {
        bool lineChanged = false;
        if (d < picture.h) {
            const int y = rows_[static_cast<std::size_t>(d)];
            if (y != lastRow) {
                span = ConvertRow(image, y, everything, coloursChanged);
                lastRow = y;
                scaled = false;
            }
            const int first = firstColumns_[static_cast<std::size_t>(span.first)];
            const int end = firstColumns_[static_cast<std::size_t>(span.end)];
            if (first < end) {
                Uint32* line =
                    reinterpret_cast<Uint32*>(pixels + (picture.y + d) * surface.pitch) + picture.x;
                if (!scaled) WriteLine(scaledRow_.data(), span);
                scaled = true;
                std::memcpy(line + first, scaledRow_.data() + first,
                            static_cast<std::size_t>(end - first) * sizeof(Uint32));
                lineChanged = true;
                bandFirst = std::min(bandFirst, first);
                bandEnd = std::max(bandEnd, end);
            }
        }
        if (lineChanged && bandStart < 0) bandStart = d;
        if (!lineChanged && bandStart >= 0) {
            const SDL_Rect band{picture.x + bandFirst, picture.y + bandStart, bandEnd - bandFirst,
                                d - bandStart};
            if (changed.size() > firstBand && Near(changed.back(), band))
                SDL_UnionRect(&changed.back(), &band, &changed.back());
            else
                changed.push_back(band);
            bandStart = -1;
            bandFirst = picture.w;
            bandEnd = 0;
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

void SurfacePainter::Paint(const display::Source* image) {
    if (lost_) {
        // A resized window has a new surface.
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!Drawable(surface)) return;
        surface_ = surface;
        SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
    }
    const SDL_Rect picture = pictureRect_(surface_->w, surface_->h);
    changed_.clear();
    if (image) image_.Draw(*image, *surface_, picture, lost_, changed_);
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
        Paint(image);
    }
}

}  // namespace hosts
