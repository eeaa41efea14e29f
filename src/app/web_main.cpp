// The intro in a page: the machine on the web host as the program's player runs it, with
// the data files built into the module, the keys and seeks the page's script hands in;
// the title picture for the page's poster before the start, and a quiet run ahead of it
// for the scenes' starts and a moment's frame.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/intro_machine.h"
#include "app/player.h"
#include "display/frame_pixels.h"
#include "gfx/pcx.h"
#include "gfx/types.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "intro/data_files.h"
#include "machine/frames.h"
#include "machine/input.h"
#include "machine/machine.h"

namespace {

// Where the build puts the six data files (intro/data_files.h) in the module's file system.
constexpr const char* kDataDirectory = TOVEL_WEB_DATA_DIR;

pc::Machine* running = nullptr;
hosts::WebHost* host = nullptr;
app::Player* player = nullptr;
std::string runInput;  // tovel_input_log's

constexpr int kRgbaBytes = 4;
constexpr int kAlphaByte = 3;
constexpr std::uint8_t kOpaque = 0xFF;

// A host for a machine that only reads a file: nothing of it is shown or paced.
class StillHost : public pc::Host {
  public:
    void PaceTo(pc::Machine& /*machine*/, pc::Nanos /*t*/) override {}
    void ConsoleWrite(std::string_view /*text*/) override {}
    void ConsoleClear() override {}
};

std::vector<std::uint8_t> poster;  // RGBA, 320 x 200

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

pc::MachineConfig PageConfig() {
    // The page has no --scroll-speed: the intro's own.
    return app::ForTheIntro({.dataDirectory = kDataDirectory});
}

void Enter(pc::InputKind kind, int scanCode, int character = 0) {
    if (!running) return;
    running->Enter(kind, Byte(scanCode), Byte(character));
    host->OnEntered();
}

// What a quiet run ahead of the real one finds: where each scene starts, and the frame that
// stands at a moment.
class LookAhead : public pc::MachineObserver {
  public:
    explicit LookAhead(pc::Nanos moment) : moment_(moment) {}
    void OnScene(pc::Nanos time, std::string_view name) override {
        scenes += std::to_string(time) + ' ' + std::string(name) + '\n';
    }
    void OnFrame(const pc::FrameView& frame) override {
        if (frame.time <= moment_) atMoment.Keep(frame);
    }
    void OnFinalScreen(const pc::FrameView& screen) override { OnFrame(screen); }
    void OnPowerOff(pc::Nanos time) override { scenes += std::to_string(time) + " end\n"; }

    std::string scenes;  // "time name" lines
    pc::LastFrame atMoment;

  private:
    pc::Nanos moment_;
};

std::string sceneList;
std::vector<std::uint32_t> momentFrame;  // RGBA at the frame's own size
int momentWidth = 0;

}  // namespace

// Input from the page, taken while the machine waits on the page's sound (at the machine
// time it waits for); a held key repeats as the PC's keyboard repeats it, in the machine.
// Nothing happens once the intro ended.
extern "C" {

// A key that makes a keystroke.
EMSCRIPTEN_KEEPALIVE void tovel_key_press(int scanCode, int character) {
    Enter(pc::InputKind::kKeyDown, scanCode, character);
}

// Shift, Ctrl, Alt and the lock keys: only port 60h sees them.
EMSCRIPTEN_KEEPALIVE void tovel_key_shift(int scanCode) {
    Enter(pc::InputKind::kModifierDown, scanCode);
}

EMSCRIPTEN_KEEPALIVE void tovel_key_release(int scanCode) {
    Enter(pc::InputKind::kKeyUp, scanCode);
}

// Ctrl-Break: a second one ends at once.
EMSCRIPTEN_KEEPALIVE void tovel_break(int scanCode) {
    Enter(pc::InputKind::kBreakDown, scanCode);
}

// The player's seek to a machine time, exact: the machine runs again from power-on to it
// with the input before it.
EMSCRIPTEN_KEEPALIVE void tovel_seek(double moment) {
    if (!running) return;
    running->RequestSeek(std::max<pc::Nanos>(static_cast<pc::Nanos>(moment), 0));
    host->SeekAsked();
}

// A frame step from the frame that stands at a machine time: to the start of the frame so
// many after it (before it where negative).
EMSCRIPTEN_KEEPALIVE void tovel_step(double from, int frames) {
    const std::int64_t standing = pc::FramesStartedAt(static_cast<pc::Nanos>(from)) - 1;
    tovel_seek(static_cast<double>(pc::VsyncStart(std::max<std::int64_t>(standing + frames, 0))));
}

// The VGA frame that stands at a machine time (the last whose sync began by then).
EMSCRIPTEN_KEEPALIVE double tovel_frame_at(double moment) {
    return static_cast<double>(pc::FramesStartedAt(static_cast<pc::Nanos>(moment)) - 1);
}

// A quiet run of the whole intro before the real one (the page has no thread for it while
// a run waits): the scenes' starts, as "nanoseconds name" lines (the last "end", its power
// off), and the frame that stands
// at moment (tovel_moment_frame).
EMSCRIPTEN_KEEPALIVE const char* tovel_look_ahead(double moment) {
    LookAhead ahead(static_cast<pc::Nanos>(moment));
    app::RunQuietly(PageConfig(), {}, ahead);
    sceneList = ahead.scenes;
    momentWidth = 0;
    if (!ahead.atMoment.empty()) {
        momentFrame.resize(static_cast<std::size_t>(display::kLargestScanWidth) *
                           display::kDisplayHeight);
        const display::Extent size =
            display::Render(ahead.atMoment.view(), display::ImageSize::kFrame, display::kRgbaLayout,
                            std::span(reinterpret_cast<std::uint8_t*>(momentFrame.data()),
                                      momentFrame.size() * sizeof(std::uint32_t)));
        momentWidth = size.width;
        momentFrame.resize(static_cast<std::size_t>(size.width) * size.height);
    }
    return sceneList.c_str();
}

// The frame tovel_look_ahead found, RGBA, and its width (0: none).
EMSCRIPTEN_KEEPALIVE const std::uint32_t* tovel_moment_frame() {
    return momentFrame.data();
}
EMSCRIPTEN_KEEPALIVE int tovel_moment_width() {
    return momentWidth;
}
EMSCRIPTEN_KEEPALIVE int tovel_moment_pixels() {
    return momentWidth ? static_cast<int>(momentFrame.size()) : 0;
}

// The input of the run on show, up to the moment it stands at, as an input log's text
// (machine/input.h): what a clip of it is run with.
EMSCRIPTEN_KEEPALIVE const char* tovel_input_log() {
    runInput = running && player ? pc::FormatInputLog(player->InputOf(*running)) : "";
    return runInput.c_str();
}

// The title picture in RGBA, as the intro shows it, read by the intro's own loader on a
// machine of its own; null where it cannot be read. Called before the intro runs.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tovel_poster() {
    StillHost host;
    pc::Machine machine(host, PageConfig());
    pc::Dac::Table colours{};
    std::vector<std::uint8_t> pixels(pc::kScreenBytes);
    const app::RunEnd end = app::RunProgram(machine, [&] {
        const tovel::PictureBuffer picture = tovel::TakePictureBuffer();
        const tovel::Palette palette = tovel::TakePalette();
        tovel::LoadPcx(tovel::kTitlePicture, palette, picture);
        std::copy(picture.begin(), picture.end(), pixels.begin());
        std::copy(palette.begin(), palette.end(), colours.begin());
    });
    if (end.how != app::RunEnding::kCompleted) return nullptr;
    const pc::RgbTable rgb = pc::ExpandDac(colours);
    poster.resize(pc::kScreenBytes * kRgbaBytes);
    for (int i = 0; i < pc::kScreenBytes; ++i) {
        std::memcpy(&poster[i * kRgbaBytes], rgb[pixels[i]].data(), rgb[pixels[i]].size());
        poster[i * kRgbaBytes + kAlphaByte] = kOpaque;
    }
    return poster.data();
}

}  // extern "C"

// The page starts the run at the moment given in nanoseconds (its address's), else at 0.
int main(int argc, char** argv) {
    hosts::WebHost page;
    host = &page;
    constexpr int kDecimal = 10;
    const pc::Nanos startAt = argc > 1 ? std::strtoll(argv[1], nullptr, kDecimal) : 0;
    app::Player run({.config = PageConfig(),
                     .startAt = std::max<pc::Nanos>(startAt, 0),
                     .onMachine = [](pc::Machine* machine) { running = machine; }});
    player = &run;
    const app::RunEnd end = run.Play(page);
    running = nullptr;
    player = nullptr;
    hosts::page::Ended(end.code, end.errorLine);
    return end.code;
}
