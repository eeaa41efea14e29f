// The display in a window, both modes: each new frame drawn once by the presentation stage
// (display/), at 4:3 (every dot 1.2 times as tall as wide), scaled sharply, fullscreen
// on request.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "display/frame_pixels.h"
#include "hosts/sdl/surface_painter.h"
#include "machine/frames.h"
#include "machine/machine.h"

namespace hosts {

struct WindowSettings {
    int scale = 4;  // the window is 320 x 240 times this
    bool fullscreen = false;
    std::string software;  // the program and its version, for the screenshots
};

// Whether SDL's video, once the window has been opened, is left to the process's end rather
// than shut down (SDL_Quit): on X11, whose shutdown waits for the display's answers.
bool VideoEndsWithTheProcess();

class Window {
  public:
    // A hidden window; nullptr, with the reason in error, when it cannot be made.
    static std::unique_ptr<Window> Open(const WindowSettings& settings, std::string& error);
    // Takes the window off the screen at once. On X11 by one request that waits for no
    // answer, leaving the window itself to the process's end (VideoEndsWithTheProcess).
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    bool fullscreen() const;
    void SetVisible(bool visible);
    bool visible() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) != 0; }

    // The frame on show.
    const pc::LastFrame& shown() const { return shown_; }
    // Shows the frame unless it looks exactly like the one on show (as the caller may
    // already know: then it is not compared again).
    void Show(const pc::FrameView& frame, bool looksLikeShown = false);
    // Draws the frame on show again, after the window was uncovered or resized.
    void Redraw();
    void ToggleFullscreen();
    // A PNG of the frame on show with its pixel aspect (320 x 200 for a picture, the
    // scanned 720 x 400 for a text screen), under the first free name tovel-NNNN.png in
    // directory; the file written, or empty.
    std::filesystem::path SaveScreenshot(const std::filesystem::path& directory) const;

  private:
    Window() = default;
    // The window's last settings, once it can draw.
    void Finish();
    // The frame on show as the stage's RGB: a picture at 320 x 200, a text screen as scanned.
    void ShownRgb(std::vector<std::uint8_t>& rgb) const;
    // The frame on show through the painter.
    void Paint();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // Where no GPU draws, instead of the renderer: the picture scaled on the CPU.
    std::unique_ptr<SurfacePainter> painter_;

    pc::LastFrame shown_;
    display::Extent scanned_;       // of the texture: the part that holds the frame on show
    std::int64_t frameNumber_ = 0;  // the last frame shown, which may repeat the one drawn
    std::string software_;
    pc::Nanos frameTime_ = 0;
};

}  // namespace hosts
