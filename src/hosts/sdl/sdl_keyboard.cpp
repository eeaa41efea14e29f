// SDL's key numbers to the PC keyboard's keys, and the characters the BIOS gives them.
#include "hosts/sdl/sdl_keyboard.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "machine/keyboard_layout.h"

namespace hosts {
namespace {

// SDL's key numbers by the names the PC keyboard's keys have (machine/keyboard_layout.h).
struct SdlKey {
    SDL_Scancode scancode;
    // The link between SDL and the machine's tables: TranslateKey compares it as text with their
    // code fields, so a name must be spelled exactly as there, or the key ends as nullopt.
    std::string_view code;
};

// A scancode stands for a position on the keyboard, not for what is printed on it: the key right
// of Tab is KeyQ even where its cap says A. The search is linear, so the order is free, but of two
// entries with one scancode only the first would be found. The array's size is deduced, which is
// why each entry spells out its type.
constexpr std::array kSdlKeys = {
    SdlKey{SDL_SCANCODE_ESCAPE, "Escape"},
    SdlKey{SDL_SCANCODE_1, "Digit1"},
    SdlKey{SDL_SCANCODE_2, "Digit2"},
    SdlKey{SDL_SCANCODE_3, "Digit3"},
    SdlKey{SDL_SCANCODE_4, "Digit4"},
    SdlKey{SDL_SCANCODE_5, "Digit5"},
    SdlKey{SDL_SCANCODE_6, "Digit6"},
    SdlKey{SDL_SCANCODE_7, "Digit7"},
    SdlKey{SDL_SCANCODE_8, "Digit8"},
    SdlKey{SDL_SCANCODE_9, "Digit9"},
    SdlKey{SDL_SCANCODE_0, "Digit0"},
    SdlKey{SDL_SCANCODE_MINUS, "Minus"},
    SdlKey{SDL_SCANCODE_EQUALS, "Equal"},
    SdlKey{SDL_SCANCODE_BACKSPACE, "Backspace"},
    SdlKey{SDL_SCANCODE_TAB, "Tab"},
    SdlKey{SDL_SCANCODE_Q, "KeyQ"},
    SdlKey{SDL_SCANCODE_W, "KeyW"},
    SdlKey{SDL_SCANCODE_E, "KeyE"},
    SdlKey{SDL_SCANCODE_R, "KeyR"},
    SdlKey{SDL_SCANCODE_T, "KeyT"},
    SdlKey{SDL_SCANCODE_Y, "KeyY"},
    SdlKey{SDL_SCANCODE_U, "KeyU"},
    SdlKey{SDL_SCANCODE_I, "KeyI"},
    SdlKey{SDL_SCANCODE_O, "KeyO"},
    SdlKey{SDL_SCANCODE_P, "KeyP"},
    SdlKey{SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
    SdlKey{SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    SdlKey{SDL_SCANCODE_RETURN, "Enter"},
    SdlKey{SDL_SCANCODE_A, "KeyA"},
    SdlKey{SDL_SCANCODE_S, "KeyS"},
    SdlKey{SDL_SCANCODE_D, "KeyD"},
    SdlKey{SDL_SCANCODE_F, "KeyF"},
    SdlKey{SDL_SCANCODE_G, "KeyG"},
    SdlKey{SDL_SCANCODE_H, "KeyH"},
    SdlKey{SDL_SCANCODE_J, "KeyJ"},
    SdlKey{SDL_SCANCODE_K, "KeyK"},
    SdlKey{SDL_SCANCODE_L, "KeyL"},
    SdlKey{SDL_SCANCODE_SEMICOLON, "Semicolon"},
    SdlKey{SDL_SCANCODE_APOSTROPHE, "Quote"},
    SdlKey{SDL_SCANCODE_GRAVE, "Backquote"},
    SdlKey{SDL_SCANCODE_BACKSLASH, "Backslash"},
    SdlKey{SDL_SCANCODE_Z, "KeyZ"},
    SdlKey{SDL_SCANCODE_X, "KeyX"},
    SdlKey{SDL_SCANCODE_C, "KeyC"},
    SdlKey{SDL_SCANCODE_V, "KeyV"},
    SdlKey{SDL_SCANCODE_B, "KeyB"},
    SdlKey{SDL_SCANCODE_N, "KeyN"},
    SdlKey{SDL_SCANCODE_M, "KeyM"},
    SdlKey{SDL_SCANCODE_COMMA, "Comma"},
    SdlKey{SDL_SCANCODE_PERIOD, "Period"},
    SdlKey{SDL_SCANCODE_SLASH, "Slash"},
    SdlKey{SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    SdlKey{SDL_SCANCODE_SPACE, "Space"},
    SdlKey{SDL_SCANCODE_F1, "F1"},
    SdlKey{SDL_SCANCODE_F2, "F2"},
    SdlKey{SDL_SCANCODE_F3, "F3"},
    SdlKey{SDL_SCANCODE_F4, "F4"},
    SdlKey{SDL_SCANCODE_F5, "F5"},
    SdlKey{SDL_SCANCODE_F6, "F6"},
    SdlKey{SDL_SCANCODE_F7, "F7"},
    SdlKey{SDL_SCANCODE_F8, "F8"},
    SdlKey{SDL_SCANCODE_F9, "F9"},
    SdlKey{SDL_SCANCODE_F10, "F10"},
    SdlKey{SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    SdlKey{SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    SdlKey{SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    SdlKey{SDL_SCANCODE_F11, "F11"},
    SdlKey{SDL_SCANCODE_F12, "F12"},
    SdlKey{SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
    SdlKey{SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
    SdlKey{SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    SdlKey{SDL_SCANCODE_PAUSE, "Pause"},
    SdlKey{SDL_SCANCODE_HOME, "Home"},
    SdlKey{SDL_SCANCODE_UP, "ArrowUp"},
    SdlKey{SDL_SCANCODE_PAGEUP, "PageUp"},
    SdlKey{SDL_SCANCODE_LEFT, "ArrowLeft"},
    SdlKey{SDL_SCANCODE_RIGHT, "ArrowRight"},
    SdlKey{SDL_SCANCODE_END, "End"},
    SdlKey{SDL_SCANCODE_DOWN, "ArrowDown"},
    SdlKey{SDL_SCANCODE_PAGEDOWN, "PageDown"},
    SdlKey{SDL_SCANCODE_INSERT, "Insert"},
    SdlKey{SDL_SCANCODE_DELETE, "Delete"},
    SdlKey{SDL_SCANCODE_APPLICATION, "ContextMenu"},
    SdlKey{SDL_SCANCODE_KP_7, "Numpad7"},
    SdlKey{SDL_SCANCODE_KP_8, "Numpad8"},
    SdlKey{SDL_SCANCODE_KP_9, "Numpad9"},
    SdlKey{SDL_SCANCODE_KP_4, "Numpad4"},
    SdlKey{SDL_SCANCODE_KP_5, "Numpad5"},
    SdlKey{SDL_SCANCODE_KP_6, "Numpad6"},
    SdlKey{SDL_SCANCODE_KP_1, "Numpad1"},
    SdlKey{SDL_SCANCODE_KP_2, "Numpad2"},
    SdlKey{SDL_SCANCODE_KP_3, "Numpad3"},
    SdlKey{SDL_SCANCODE_KP_0, "Numpad0"},
    SdlKey{SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    SdlKey{SDL_SCANCODE_LCTRL, "ControlLeft"},
    SdlKey{SDL_SCANCODE_RCTRL, "ControlRight"},
    SdlKey{SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    SdlKey{SDL_SCANCODE_RSHIFT, "ShiftRight"},
    SdlKey{SDL_SCANCODE_LALT, "AltLeft"},
    SdlKey{SDL_SCANCODE_RALT, "AltRight"},
    SdlKey{SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    SdlKey{SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    SdlKey{SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    SdlKey{SDL_SCANCODE_LGUI, "MetaLeft"},
    SdlKey{SDL_SCANCODE_RGUI, "MetaRight"},
};

constexpr std::uint8_t kControlLetterBase = 'a' - 1;  // Ctrl+A is 01h

// Lower case only, so it is meant for a key's plain character, not its shifted one.
bool IsLetter(std::uint8_t c) {
    return c >= 'a' && c <= 'z';
}

// The tests run by precedence: Alt beats Ctrl, and Ctrl beats Shift and Caps Lock. Ctrl+Alt+C
// therefore has no character, and Ctrl+Shift+C has the same one as Ctrl+C.
std::uint8_t MainCharacter(const pc::LayoutKey& key, Uint16 modifiers) {
    if (modifiers & KMOD_ALT) return pc::kNoCharacter;
    if (modifiers & KMOD_CTRL) {
        // The letters map to 01h to 1Ah: for C, 63h - 60h = 03h.
        if (IsLetter(key.plain)) return static_cast<std::uint8_t>(key.plain - kControlLetterBase);
        return key.plain == 0x0D ? 0x0A : pc::kNoCharacter;  // Ctrl+Enter is a line feed
    }
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    // Caps Lock inverts Shift for letters alone: with both on, A gives its plain character again,
    // while the 1 key ignores Caps Lock.
    if (IsLetter(key.plain) && (modifiers & KMOD_CAPS)) shift = !shift;
    return shift ? key.shifted : key.plain;
}

}  // namespace

// Two steps: the scancode gives a name, and the name is looked up in the main, keypad and shift
// tables in turn, the first match deciding. The modifiers affect only the character, never the
// scan code.
std::optional<PcKey> TranslateKey(SDL_Scancode scancode, Uint16 modifiers) {
    const auto sdlKey = std::find_if(kSdlKeys.begin(), kSdlKeys.end(),
                                     [&](const SdlKey& key) { return key.scancode == scancode; });
    if (sdlKey == kSdlKeys.end()) return std::nullopt;
    // makesKeystroke keeps its default of true here, even when Alt or Ctrl leaves the key without
    // a character.
    for (const pc::LayoutKey& key : pc::kLayoutKeys)
        if (key.code == sdlKey->code) return PcKey{key.scanCode, MainCharacter(key, modifiers)};
    for (const pc::KeypadKey& key : pc::kKeypadKeys) {
        if (key.code != sdlKey->code) continue;
        // Num Lock and Shift cancel each other: either one alone gives digits, both or neither
        // give the cursor meaning, which has no character.
        const bool digits = ((modifiers & KMOD_NUM) != 0) != ((modifiers & KMOD_SHIFT) != 0);
        // With Alt or Ctrl held, a keypad key gives no digit whatever Num Lock says.
        const bool plain = !(modifiers & (KMOD_ALT | KMOD_CTRL));
        return PcKey{key.scanCode, digits && plain ? key.digit : pc::kNoCharacter};
    }
    // These keys still return their scan code, but the false marks that no keystroke comes of
    // them.
    for (const pc::ShiftKey& key : pc::kShiftKeys)
        if (key.code == sdlKey->code) return PcKey{key.scanCode, pc::kNoCharacter, false};
    // Reached when a key is in kSdlKeys but its name is in none of the three tables; the caller
    // sees the same result as for an unlisted scancode.
    return std::nullopt;
}

}  // namespace hosts
