/*
 * Shows the machine's paletted frames in an SDL window and saves them as PNG files. Show keeps a
 * frame's indices and DAC and turns them into ARGB in the texture, which Redraw scales into the
 * centred rectangle from PictureRect. Screenshots are made from the kept indices and DAC, not from
 * the window, so its size does not change them. Open hands out a window only once the SDL window,
 * renderer and texture all exist, and the other methods rely on that.
 */
#include "platform/sdl/sdl_window.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/options.h"
#include "platform/sdl/png_writer.h"

namespace pc {
namespace {

// 320 x 200 shown at 4:3: the window's unit is 320 x 240.
constexpr int kAspectWidth = kScreenWidth;
constexpr int kAspectHeight = 240;
// pHYs: 6 pixels per unit across, 5 down, so that viewers draw each pixel 1.2 times as tall.
constexpr std::uint32_t kPixelsPerUnitAcross = 6;
constexpr std::uint32_t kPixelsPerUnitDown = 5;
constexpr int kMostScreenshots = 10'000;

// The largest 4:3 rectangle in the output, at a whole multiple of 320 x 240 when one fits.
SDL_Rect PictureRect(int width, int height) {
    int w = 0;
    int h = 0;
    // Whole division: an output of 1000 x 700 gives min(3, 2) = 2, so the picture is 640 x 480 at
    // (180, 110).
    const int whole = std::min(width / kAspectWidth, height / kAspectHeight);
    if (whole >= 1) {
        w = whole * kAspectWidth;
        h = whole * kAspectHeight;
    } else if (width * kAspectHeight > height * kAspectWidth) {
        h = height;
        w = height * kAspectWidth / kAspectHeight;
    } else {
        w = width;
        h = width * kAspectHeight / kAspectWidth;
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<Window> window(new Window);
    // SDL reads these hints as it creates the texture and the renderer, so they must be set before
    // either.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the machine's own clock paces the frames
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->window_ =
        SDL_CreateWindow("tovel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kAspectWidth * settings.scale, kAspectHeight * settings.scale, flags);
    if (window->window_) window->renderer_ = SDL_CreateRenderer(window->window_, -1, 0);
    if (window->renderer_)
        window->texture_ =
            SDL_CreateTexture(window->renderer_, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    // Each object is made only if the one before it was, so a missing texture covers all three
    // failures. The destructor then frees whatever was made.
    if (!window->texture_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window->window_, kAspectWidth, kAspectHeight);
    SDL_ShowCursor(SDL_DISABLE);
    // Show writes into argb_ without growing it, so this size is the limit for a frame's pixels.
    window->argb_.resize(kScreenBytes);
    return window;
}

// The texture goes before the renderer that owns it, and the renderer before its window. After a
// failed Open some of them are null.
Window::~Window() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::fullscreen() const {
    // SDL's desktop fullscreen flag includes the plain fullscreen bit, so either mode counts.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetVisible(bool visible) {
    if (visible) {
        SDL_ShowWindow(window_);
        Redraw();  // black until the first frame
    } else {
        SDL_HideWindow(window_);
    }
}

void Window::Show(const FrameView& frame) {
    // Number and time move on even when the picture is unchanged, so a screenshot carries the
    // latest frame's.
    frameNumber_ = frame.number;
    frameTime_ = frame.time;
    // The DAC is compared too, since a palette change alters the picture without touching a pixel.
    // Testing haveFrame_ first makes sure that the first frame is drawn.
    const bool same = haveFrame_ &&
                      std::equal(pixels_.begin(), pixels_.end(), frame.pixels.begin()) &&
                      dac_ == *frame.dac;
    if (same) return;
    haveFrame_ = true;
    pixels_.assign(frame.pixels.begin(), frame.pixels.end());
    dac_ = *frame.dac;

    std::array<Uint32, Dac::kEntries> colours;
    // An entry is three bytes, red first: entry 2 is dac_[6] to dac_[8].
    for (int i = 0; i < Dac::kEntries; ++i)
        colours[i] = 0xFF000000u | Uint32{Expand6To8(dac_[i * 3])} << 16 |
                     Uint32{Expand6To8(dac_[i * 3 + 1])} << 8 | Expand6To8(dac_[i * 3 + 2]);
    std::transform(pixels_.begin(), pixels_.end(), argb_.begin(),
                   [&](std::uint8_t index) { return colours[index]; });
    SDL_UpdateTexture(texture_, nullptr, argb_.data(), kScreenWidth * sizeof(Uint32));
    Redraw();
}

void Window::Redraw() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect picture = PictureRect(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // SDL leaves the back buffer undefined after a present, so the bars around the picture are
    // painted anew each time.
    SDL_RenderClear(renderer_);
    if (haveFrame_) SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
}

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Redraw();
}

std::vector<std::uint8_t> Window::ShownRgb() const {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels_.size() * 3);
    for (const std::uint8_t index : pixels_)
        for (int c = 0; c < 3; ++c) rgb.push_back(Expand6To8(dac_[index * 3 + c]));
    return rgb;
}

std::filesystem::path Window::SaveScreenshot(const std::filesystem::path& directory) const {
    if (!haveFrame_) return {};
    const std::vector<std::uint8_t> rgb = ShownRgb();
    char time[32];
    std::snprintf(time, sizeof time, "%.9f", ToSeconds(frameTime_));
    const PngImage image{kScreenWidth,
                         kScreenHeight,
                         rgb,
                         kPixelsPerUnitAcross,
                         kPixelsPerUnitDown,
                         {{"Software", VersionLine()},
                          {"Frame", std::to_string(frameNumber_)},
                          {"Machine time", time}}};
    // Numbers are tried from 1, so the first gap is filled: with 0001 and 0003 present, 0002 is
    // written.
    for (int n = 1; n <= kMostScreenshots; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tovel-%04d.png", n);
        const std::filesystem::path path = directory / name;
        if (WriteNewPng(path, image)) return path;
        // Only a name already taken is a reason to try the next number; other errors end the
        // search.
        if (errno != EEXIST) return {};
    }
    return {};
}

}  // namespace pc
