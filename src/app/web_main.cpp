// The intro in a page: the machine on the web host, with the data files built into the
// module, and the keys the page's script hands in.
#include <emscripten.h>

#include <cstdint>

#include "app/intro_machine.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "machine/machine.h"

namespace {

// Where the build puts the six data files (intro/data_files.h) in the module's file system.
constexpr const char* kDataDirectory = TOVEL_WEB_DATA_DIR;

pc::Machine* running = nullptr;

std::uint8_t Byte(int value) {
    return static_cast<std::uint8_t>(value);
}

}  // namespace

// Input from the page, between the machine's steps. Nothing happens once the intro ended.
extern "C" {

// A key that makes a keystroke (and its typematic repeats).
EMSCRIPTEN_KEEPALIVE void tovel_key_press(int scanCode, int character) {
    if (running) running->PressKey(Byte(scanCode), Byte(character));
}

// Shift, Ctrl, Alt and the lock keys: only port 60h sees them.
EMSCRIPTEN_KEEPALIVE void tovel_key_shift(int scanCode) {
    if (running) running->PressShiftKey(Byte(scanCode));
}

EMSCRIPTEN_KEEPALIVE void tovel_key_release(int scanCode) {
    if (running) running->ReleaseKey(Byte(scanCode));
}

// Ctrl-Break: a second one ends at once.
EMSCRIPTEN_KEEPALIVE void tovel_break(int scanCode) {
    if (running) running->PressCtrlBreak(Byte(scanCode));
}

}  // extern "C"

int main() {
    hosts::WebHost host;
    // The page has no --scroll-speed: the intro's own.
    pc::Machine machine(host, app::ForTheIntro({.dataDirectory = kDataDirectory}));
    running = &machine;
    const app::RunEnd end = app::RunIntro(machine);
    running = nullptr;
    hosts::page::Ended(end.code, end.errorLine);
    return end.code;
}
