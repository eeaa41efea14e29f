// The window, its renderer and the streaming texture a frame is drawn into.
#include "hosts/sdl/sdl_window.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "display/frame_pixels.h"
#include "hosts/sdl/event_wait.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/surface_painter.h"
#include "hosts/sdl/window_icon.h"
#include "png/png_writer.h"

namespace hosts {
namespace {

// 320 x 200 (and the scanned 640 x 400 or 720 x 400) shown at 4:3: the window's unit is
// 320 x 240.
constexpr int kAspectWidth = pc::kShownWidth;
constexpr int kAspectHeight = pc::kShownHeight;
// Where the kernel lists the GPUs' DRM devices; a render node is one for drawing alone.
constexpr const char* kDrmDirectory = "/dev/dri";
constexpr const char* kRenderNodePrefix = "renderD";

// The largest 4:3 rectangle in the output, at a whole multiple of 320 x 240 when one fits.
SDL_Rect PictureRect(int width, int height) {
    int w = 0;
    int h = 0;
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

// Whether a GPU can draw for this window: a DRM render node that we may open and, on X11,
// an X server that offers direct rendering (DRI3 or DRI2). Xvfb, a VNC server or a virtual
// machine without a GPU offer neither, and OpenGL there would draw on the CPU (Mesa's
// llvmpipe). Decided without loading OpenGL, which would cost 200 ms and 70 MB of Mesa
// only to find that out.
bool HasGpu(SDL_Window* window) {
    bool renderNode = false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(kDrmDirectory, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kRenderNodePrefix) && ::access(entry.path().c_str(), R_OK | W_OK) == 0)
            renderNode = true;
    }
    if (!renderNode) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        int opcode = 0, event = 0, error = 0;
        Display* display = info.info.x11.display;
        return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
               XQueryExtension(display, "DRI2", &opcode, &event, &error);
    }
#else
    (void)window;
#endif
    return true;
}

// The accelerated renderer, which scales for free, where a GPU draws or a renderer is named
// in SDL_RENDER_DRIVER; null elsewhere, where the window is drawn by a SurfacePainter.
SDL_Renderer* CreateAcceleratedRenderer(SDL_Window* window) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if ((named && *named) || HasGpu(window)) return SDL_CreateRenderer(window, -1, 0);
    return nullptr;
}

// SDL's teardown of an X11 window waits for the server's answers: SDL_DestroyWindow for the
// notice that the window was unmapped (XIfEvent), SDL_Quit for a sync as it closes the
// connections. On a connection that breaks meanwhile, as when the X server ends with the
// session, that wait spins for good. So the window is unmapped by a request that waits for
// nothing (none at all once the display is gone), and the window, its renderer and the
// connections go with the process, whose end closes them; the server removes the window
// with its client. False where the window is not on X11.
bool WithdrawFromX11(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (!EventWait::DisplayLost()) {
        XUnmapWindow(info.info.x11.display, info.info.x11.window);
        XFlush(info.info.x11.display);
    }
    return true;
#else
    (void)window;
    return false;
#endif
}

}  // namespace

bool VideoEndsWithTheProcess() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<Window> window(new Window);
    window->software_ = settings.software;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // the machine's own clock paces the frames
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->window_ =
        SDL_CreateWindow("tovel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kAspectWidth * settings.scale, kAspectHeight * settings.scale, flags);
    if (window->window_) {
        SetWindowIcon(window->window_);
        window->renderer_ = CreateAcceleratedRenderer(window->window_);
    }
    if (window->window_ && !window->renderer_) {
        // Straight to the window system's own image, with no OpenGL step in between.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window->painter_ = std::make_unique<SurfacePainter>(window->window_, PictureRect);
        if (window->painter_->usable()) {
            window->Finish();
            return window;
        }
        window->painter_.reset();
        window->renderer_ = SDL_CreateRenderer(window->window_, -1, 0);
    }
    if (window->renderer_)
        window->texture_ = SDL_CreateTexture(window->renderer_, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING,
                                             display::kLargestScanWidth, display::kDisplayHeight);
    if (!window->texture_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetTextureBlendMode(window->texture_, SDL_BLENDMODE_NONE);  // a plain copy
    window->Finish();
    return window;
}

void Window::Finish() {
    SDL_SetWindowMinimumSize(window_, kAspectWidth, kAspectHeight);
    SDL_ShowCursor(SDL_DISABLE);
}

Window::~Window() {
    if (window_ && WithdrawFromX11(window_)) return;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool Window::fullscreen() const {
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

// The painter takes the frame from the stage at its own size (its nearest-neighbour scaling
// shows a picture's pixels as the scanned 2 x 2 blocks would); the texture (SDL's RGB888,
// 0x00RRGGBB) holds the stage's monitor image, a picture's 640 x 400 or a text screen's
// 720 x 400 from its left edge, which the GPU scales.
void Window::Show(const pc::FrameView& frame, bool looksLikeShown) {
    frameNumber_ = frame.number;
    frameTime_ = frame.time;
    if (looksLikeShown || !shown_.Keep(frame)) return;
    if (painter_) {
        Paint();
        return;
    }
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) return;
    const auto bytes = static_cast<std::size_t>(pitch) * display::kDisplayHeight;
    scanned_ = display::Render(shown_.view(), display::ImageSize::kMonitor, display::kXrgbLayout,
                               std::span(static_cast<std::uint8_t*>(texels), bytes),
                               static_cast<std::size_t>(pitch));
    SDL_UnlockTexture(texture_);
    Redraw();
}

void Window::Paint() {
    if (shown_.empty()) {
        painter_->Paint(nullptr);
        return;
    }
    const display::Source source(shown_.view());
    painter_->Paint(&source);
}

void Window::Redraw() {
    if (painter_) {
        painter_->Invalidate();
        Paint();
        return;
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const SDL_Rect picture = PictureRect(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect scanned{0, 0, scanned_.width, scanned_.height};
    if (!shown_.empty()) SDL_RenderCopy(renderer_, texture_, &scanned, &picture);
    SDL_RenderPresent(renderer_);
}

void Window::ToggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Redraw();
}

void Window::ShownRgb(std::vector<std::uint8_t>& rgb) const {
    const display::Extent size = display::SizeOf(shown_.view(), display::ImageSize::kFrame);
    rgb.resize(static_cast<std::size_t>(size.width) * size.height * display::kRgbBytes);
    display::RenderRgb(shown_.view(), display::ImageSize::kFrame, rgb);
}

std::filesystem::path Window::SaveScreenshot(const std::filesystem::path& directory) const {
    if (shown_.empty()) return {};
    std::vector<std::uint8_t> rgb;
    ShownRgb(rgb);
    const display::Extent size = display::SizeOf(shown_.view(), display::ImageSize::kFrame);
    // pHYs: pixels per unit across and down the other way round to the pixel's own width to
    // its height, so that viewers draw each pixel as the monitor does (a picture's 1.2
    // times as tall as wide).
    const display::PixelAspect aspect = display::AspectOf(shown_.view());
    char time[32];
    std::snprintf(time, sizeof time, "%.9f", pc::ToSeconds(frameTime_));
    const png::PngImage image{
        size.width,
        size.height,
        rgb,
        static_cast<std::uint32_t>(aspect.height),
        static_cast<std::uint32_t>(aspect.width),
        {{"Software", software_}, {"Frame", std::to_string(frameNumber_)}, {"Machine time", time}}};
    return SaveNewScreenshot(directory, png::EncodePng(image));
}

}  // namespace hosts
