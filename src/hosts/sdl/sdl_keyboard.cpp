// The table from SDL scan codes to set-1 scan codes and the BIOS characters beside them.
#include "hosts/sdl/sdl_keyboard.h"

#include <array>

namespace hosts {
namespace {

constexpr std::uint8_t kNone = 0;

struct KeyEntry {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
    std::uint8_t plain;    // the character without Shift
    std::uint8_t shifted;  // with Shift
};

// The US layout of the PC keyboard, the one the BIOS assumes.
constexpr std::array kMainKeys = {
    KeyEntry{SDL_SCANCODE_ESCAPE, 0x01, 0x1B, 0x1B},
    KeyEntry{SDL_SCANCODE_1, 0x02, '1', '!'},
    KeyEntry{SDL_SCANCODE_2, 0x03, '2', '@'},
    KeyEntry{SDL_SCANCODE_3, 0x04, '3', '#'},
    KeyEntry{SDL_SCANCODE_4, 0x05, '4', '$'},
    KeyEntry{SDL_SCANCODE_5, 0x06, '5', '%'},
    KeyEntry{SDL_SCANCODE_6, 0x07, '6', '^'},
    KeyEntry{SDL_SCANCODE_7, 0x08, '7', '&'},
    KeyEntry{SDL_SCANCODE_8, 0x09, '8', '*'},
    KeyEntry{SDL_SCANCODE_9, 0x0A, '9', '('},
    KeyEntry{SDL_SCANCODE_0, 0x0B, '0', ')'},
    KeyEntry{SDL_SCANCODE_MINUS, 0x0C, '-', '_'},
    KeyEntry{SDL_SCANCODE_EQUALS, 0x0D, '=', '+'},
    KeyEntry{SDL_SCANCODE_BACKSPACE, 0x0E, 0x08, 0x08},
    KeyEntry{SDL_SCANCODE_TAB, 0x0F, 0x09, kNone},
    KeyEntry{SDL_SCANCODE_Q, 0x10, 'q', 'Q'},
    KeyEntry{SDL_SCANCODE_W, 0x11, 'w', 'W'},
    KeyEntry{SDL_SCANCODE_E, 0x12, 'e', 'E'},
    KeyEntry{SDL_SCANCODE_R, 0x13, 'r', 'R'},
    KeyEntry{SDL_SCANCODE_T, 0x14, 't', 'T'},
    KeyEntry{SDL_SCANCODE_Y, 0x15, 'y', 'Y'},
    KeyEntry{SDL_SCANCODE_U, 0x16, 'u', 'U'},
    KeyEntry{SDL_SCANCODE_I, 0x17, 'i', 'I'},
    KeyEntry{SDL_SCANCODE_O, 0x18, 'o', 'O'},
    KeyEntry{SDL_SCANCODE_P, 0x19, 'p', 'P'},
    KeyEntry{SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'},
    KeyEntry{SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'},
    KeyEntry{SDL_SCANCODE_RETURN, 0x1C, 0x0D, 0x0D},
    KeyEntry{SDL_SCANCODE_A, 0x1E, 'a', 'A'},
    KeyEntry{SDL_SCANCODE_S, 0x1F, 's', 'S'},
    KeyEntry{SDL_SCANCODE_D, 0x20, 'd', 'D'},
    KeyEntry{SDL_SCANCODE_F, 0x21, 'f', 'F'},
    KeyEntry{SDL_SCANCODE_G, 0x22, 'g', 'G'},
    KeyEntry{SDL_SCANCODE_H, 0x23, 'h', 'H'},
    KeyEntry{SDL_SCANCODE_J, 0x24, 'j', 'J'},
    KeyEntry{SDL_SCANCODE_K, 0x25, 'k', 'K'},
    KeyEntry{SDL_SCANCODE_L, 0x26, 'l', 'L'},
    KeyEntry{SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'},
    KeyEntry{SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'},
    KeyEntry{SDL_SCANCODE_GRAVE, 0x29, '`', '~'},
    KeyEntry{SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'},
    KeyEntry{SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},
    KeyEntry{SDL_SCANCODE_X, 0x2D, 'x', 'X'},
    KeyEntry{SDL_SCANCODE_C, 0x2E, 'c', 'C'},
    KeyEntry{SDL_SCANCODE_V, 0x2F, 'v', 'V'},
    KeyEntry{SDL_SCANCODE_B, 0x30, 'b', 'B'},
    KeyEntry{SDL_SCANCODE_N, 0x31, 'n', 'N'},
    KeyEntry{SDL_SCANCODE_M, 0x32, 'm', 'M'},
    KeyEntry{SDL_SCANCODE_COMMA, 0x33, ',', '<'},
    KeyEntry{SDL_SCANCODE_PERIOD, 0x34, '.', '>'},
    KeyEntry{SDL_SCANCODE_SLASH, 0x35, '/', '?'},
    KeyEntry{SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', '*'},
    KeyEntry{SDL_SCANCODE_SPACE, 0x39, ' ', ' '},
    KeyEntry{SDL_SCANCODE_F1, 0x3B, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F2, 0x3C, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F3, 0x3D, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F4, 0x3E, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F5, 0x3F, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F6, 0x40, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F7, 0x41, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F8, 0x42, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F9, 0x43, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F10, 0x44, kNone, kNone},
    KeyEntry{SDL_SCANCODE_KP_MINUS, 0x4A, '-', '-'},
    KeyEntry{SDL_SCANCODE_KP_PLUS, 0x4E, '+', '+'},
    KeyEntry{SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\', '|'},
    KeyEntry{SDL_SCANCODE_F11, 0x57, kNone, kNone},
    KeyEntry{SDL_SCANCODE_F12, 0x58, kNone, kNone},
    // The keys of the enhanced keyboard send E0 first; port 60h is left with the last byte.
    KeyEntry{SDL_SCANCODE_KP_ENTER, 0x1C, 0x0D, 0x0D},
    KeyEntry{SDL_SCANCODE_KP_DIVIDE, 0x35, '/', '/'},
    KeyEntry{SDL_SCANCODE_PRINTSCREEN, 0x37, kNone, kNone},
    KeyEntry{SDL_SCANCODE_PAUSE, 0x46, kNone, kNone},  // Ctrl+Break's code; Pause has none
    KeyEntry{SDL_SCANCODE_HOME, 0x47, kNone, kNone},
    KeyEntry{SDL_SCANCODE_UP, 0x48, kNone, kNone},
    KeyEntry{SDL_SCANCODE_PAGEUP, 0x49, kNone, kNone},
    KeyEntry{SDL_SCANCODE_LEFT, 0x4B, kNone, kNone},
    KeyEntry{SDL_SCANCODE_RIGHT, 0x4D, kNone, kNone},
    KeyEntry{SDL_SCANCODE_END, 0x4F, kNone, kNone},
    KeyEntry{SDL_SCANCODE_DOWN, 0x50, kNone, kNone},
    KeyEntry{SDL_SCANCODE_PAGEDOWN, 0x51, kNone, kNone},
    KeyEntry{SDL_SCANCODE_INSERT, 0x52, kNone, kNone},
    KeyEntry{SDL_SCANCODE_DELETE, 0x53, kNone, kNone},
    KeyEntry{SDL_SCANCODE_APPLICATION, 0x5D, kNone, kNone},
};

// The keypad: cursor keys, or digits while Num Lock is on (Shift inverts it).
struct KeypadEntry {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
    std::uint8_t digit;
};

constexpr std::array kKeypad = {
    KeypadEntry{SDL_SCANCODE_KP_7, 0x47, '7'},      KeypadEntry{SDL_SCANCODE_KP_8, 0x48, '8'},
    KeypadEntry{SDL_SCANCODE_KP_9, 0x49, '9'},      KeypadEntry{SDL_SCANCODE_KP_4, 0x4B, '4'},
    KeypadEntry{SDL_SCANCODE_KP_5, 0x4C, '5'},      KeypadEntry{SDL_SCANCODE_KP_6, 0x4D, '6'},
    KeypadEntry{SDL_SCANCODE_KP_1, 0x4F, '1'},      KeypadEntry{SDL_SCANCODE_KP_2, 0x50, '2'},
    KeypadEntry{SDL_SCANCODE_KP_3, 0x51, '3'},      KeypadEntry{SDL_SCANCODE_KP_0, 0x52, '0'},
    KeypadEntry{SDL_SCANCODE_KP_PERIOD, 0x53, '.'},
};

// Keys the BIOS only notes in its shift state: no keystroke enters the queue.
struct ShiftKeyEntry {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
};

constexpr std::array kShiftKeys = {
    ShiftKeyEntry{SDL_SCANCODE_LCTRL, 0x1D},      ShiftKeyEntry{SDL_SCANCODE_RCTRL, 0x1D},
    ShiftKeyEntry{SDL_SCANCODE_LSHIFT, 0x2A},     ShiftKeyEntry{SDL_SCANCODE_RSHIFT, 0x36},
    ShiftKeyEntry{SDL_SCANCODE_LALT, 0x38},       ShiftKeyEntry{SDL_SCANCODE_RALT, 0x38},
    ShiftKeyEntry{SDL_SCANCODE_CAPSLOCK, 0x3A},   ShiftKeyEntry{SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    ShiftKeyEntry{SDL_SCANCODE_SCROLLLOCK, 0x46}, ShiftKeyEntry{SDL_SCANCODE_LGUI, 0x5B},
    ShiftKeyEntry{SDL_SCANCODE_RGUI, 0x5C},
};

constexpr std::uint8_t kControlLetterBase = 'a' - 1;  // Ctrl+A is 01h

bool IsLetter(std::uint8_t c) {
    return c >= 'a' && c <= 'z';
}

std::uint8_t MainCharacter(const KeyEntry& key, Uint16 modifiers) {
    if (modifiers & KMOD_ALT) return kNone;
    if (modifiers & KMOD_CTRL) {
        if (IsLetter(key.plain)) return static_cast<std::uint8_t>(key.plain - kControlLetterBase);
        return key.plain == 0x0D ? 0x0A : kNone;  // Ctrl+Enter is a line feed
    }
    bool shift = (modifiers & KMOD_SHIFT) != 0;
    if (IsLetter(key.plain) && (modifiers & KMOD_CAPS)) shift = !shift;
    return shift ? key.shifted : key.plain;
}

}  // namespace

std::optional<PcKey> TranslateKey(SDL_Scancode scancode, Uint16 modifiers) {
    for (const KeyEntry& key : kMainKeys)
        if (key.scancode == scancode) return PcKey{key.scanCode, MainCharacter(key, modifiers)};
    for (const KeypadEntry& key : kKeypad) {
        if (key.scancode != scancode) continue;
        const bool digits = ((modifiers & KMOD_NUM) != 0) != ((modifiers & KMOD_SHIFT) != 0);
        const bool plain = !(modifiers & (KMOD_ALT | KMOD_CTRL));
        return PcKey{key.scanCode, digits && plain ? key.digit : kNone};
    }
    for (const ShiftKeyEntry& key : kShiftKeys)
        if (key.scancode == scancode) return PcKey{key.scanCode, kNone, false};
    return std::nullopt;
}

}  // namespace hosts
