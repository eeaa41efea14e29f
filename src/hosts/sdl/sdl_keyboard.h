// SDL key events as the PC keyboard delivers them: a scan code of set 1 (the byte port 60h
// shows last) and, for keys that make a keystroke, the character the BIOS puts beside it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

namespace hosts {

struct PcKey {
    std::uint8_t scanCode = 0;   // make code; the release is scanCode | 80h
    std::uint8_t character = 0;  // 0 for keys without one (cursor, function, Alt+key)
    bool makesKeystroke = true;  // false for Shift, Ctrl, Alt and the lock keys
};

// nullopt for keys a PC keyboard does not have.
std::optional<PcKey> TranslateKey(SDL_Scancode scancode, Uint16 modifiers);

}  // namespace hosts
