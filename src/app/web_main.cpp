// The intro in a page: the machine on the web host, with the data files built into the
// module, and the keys the page's script hands in.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "app/intro_machine.h"
#include "hosts/web/page.h"
#include "hosts/web/web_host.h"
#include "intro/intro.h"
#include "machine/machine.h"
#include "machine/program_end.h"

namespace {

// Where the build puts the six data files (intro/data_files.h) in the module's file system.
constexpr const char* kDataDirectory = TOVEL_WEB_DATA_DIR;

pc::Machine* running = nullptr;

}  // namespace

// Input from the page, between the machine's steps. Nothing happens once the intro ended.
extern "C" {

// A key that makes a keystroke (and its typematic repeats).
EMSCRIPTEN_KEEPALIVE void tovel_key_press(int scanCode, int character) {
    if (running)
        running->keyboard().Press(static_cast<std::uint8_t>(scanCode),
                                  static_cast<std::uint8_t>(character));
}

// Shift, Ctrl, Alt and the lock keys: only port 60h sees them.
EMSCRIPTEN_KEEPALIVE void tovel_key_shift(int scanCode) {
    if (running) running->keyboard().WriteDataPort(static_cast<std::uint8_t>(scanCode));
}

EMSCRIPTEN_KEEPALIVE void tovel_key_release(int scanCode) {
    if (running) running->keyboard().Release(static_cast<std::uint8_t>(scanCode));
}

// Ctrl-Break: the BIOS makes a break of it, not a keystroke; a second one ends at once.
EMSCRIPTEN_KEEPALIVE void tovel_break(int scanCode) {
    if (!running) return;
    running->keyboard().WriteDataPort(static_cast<std::uint8_t>(scanCode));
    running->RequestBreak();
}

}  // extern "C"

int main() {
    pc::WebHost host;
    pc::MachineConfig config;
    config.dataDirectory = kDataDirectory;
    // The intro's settings as the native program's entry gives them; the page has no
    // --scroll-speed.
    config.keyboardReadTime = pc::KeyboardReadTime(tovel::kScrollerStepsPerFrame);
    pc::Machine machine(host, config);
    running = &machine;

    pc::ProgramEnd end;
    try {
        tovel::RunIntro();
    } catch (const pc::ProgramEnd& e) {
        end = e;
    }
    running = nullptr;
    const std::string message =
        end.message.empty() ? std::string()
                            : "Runtime error " + std::to_string(end.code) + ": " + end.message;
    if (!message.empty()) machine.WriteDosLine(message);  // on the final screen too
    int code = end.code;
    try {
        machine.PowerOff();
    } catch (const pc::ProgramEnd& failed) {
        code = failed.code;
    }
    pc::page::Ended(code, message);
    return code;
}
