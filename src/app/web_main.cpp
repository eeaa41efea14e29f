// The intro in a page: the machine on the web host, with the data files built into the
// module, and the keys the page's script hands in; and the title picture for the page's
// poster before the start.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/intro_machine.h"
#include "gfx/pcx.h"
#include "gfx/types.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "intro/data_files.h"
#include "machine/frames.h"
#include "machine/machine.h"

namespace {

// Where the build puts the six data files (intro/data_files.h) in the module's file system.
constexpr const char* kDataDirectory = TOVEL_WEB_DATA_DIR;

pc::Machine* running = nullptr;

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

}  // namespace

// Input from the page, taken while the machine waits on the page's sound (at the machine
// time it waits for); a held key repeats as the PC's keyboard repeats it, in the machine.
// Nothing happens once the intro ended.
extern "C" {

// A key that makes a keystroke.
EMSCRIPTEN_KEEPALIVE void tovel_key_press(int scanCode, int character) {
    if (running) running->Enter(pc::InputKind::kKeyDown, Byte(scanCode), Byte(character));
}

// Shift, Ctrl, Alt and the lock keys: only port 60h sees them.
EMSCRIPTEN_KEEPALIVE void tovel_key_shift(int scanCode) {
    if (running) running->Enter(pc::InputKind::kModifierDown, Byte(scanCode));
}

EMSCRIPTEN_KEEPALIVE void tovel_key_release(int scanCode) {
    if (running) running->Enter(pc::InputKind::kKeyUp, Byte(scanCode));
}

// Ctrl-Break: a second one ends at once.
EMSCRIPTEN_KEEPALIVE void tovel_break(int scanCode) {
    if (running) running->Enter(pc::InputKind::kBreakDown, Byte(scanCode));
}

// The title picture in RGBA, as the intro shows it, read by the intro's own loader on a
// machine of its own; null where it cannot be read. Called before the intro runs.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tovel_poster() {
    StillHost host;
    pc::Machine machine(host, app::ForTheIntro({.dataDirectory = kDataDirectory}));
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

int main() {
    hosts::WebHost host;
    // The page has no --scroll-speed: the intro's own.
    pc::Machine machine(host, app::ForTheIntro({.dataDirectory = kDataDirectory}));
    running = &machine;
    const app::RunEnd end = app::RunIntroToPowerOff(machine);
    running = nullptr;
    hosts::page::Ended(end.code, end.errorLine);
    return end.code;
}
