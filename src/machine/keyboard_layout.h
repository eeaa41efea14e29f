// The PC keyboard's keys in the US layout that the BIOS assumes: each key by the name the
// web's KeyboardEvent.code gives the physical key, with its set-1 scan code and the BIOS
// characters beside it. Each host finds a key by that name (the window host from SDL's key
// numbers); the page's build makes its script's tables from these rows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc {

inline constexpr std::uint8_t kNoCharacter = 0;

struct LayoutKey {
    std::string_view code;
    std::uint8_t scanCode;  // make code; the release is scanCode | 80h
    std::uint8_t plain;     // the character without Shift
    std::uint8_t shifted;   // with Shift
};

inline constexpr std::array kLayoutKeys = {
    LayoutKey{"Escape", 0x01, 0x1B, 0x1B},
    LayoutKey{"Digit1", 0x02, '1', '!'},
    LayoutKey{"Digit2", 0x03, '2', '@'},
    LayoutKey{"Digit3", 0x04, '3', '#'},
    LayoutKey{"Digit4", 0x05, '4', '$'},
    LayoutKey{"Digit5", 0x06, '5', '%'},
    LayoutKey{"Digit6", 0x07, '6', '^'},
    LayoutKey{"Digit7", 0x08, '7', '&'},
    LayoutKey{"Digit8", 0x09, '8', '*'},
    LayoutKey{"Digit9", 0x0A, '9', '('},
    LayoutKey{"Digit0", 0x0B, '0', ')'},
    LayoutKey{"Minus", 0x0C, '-', '_'},
    LayoutKey{"Equal", 0x0D, '=', '+'},
    LayoutKey{"Backspace", 0x0E, 0x08, 0x08},
    LayoutKey{"Tab", 0x0F, 0x09, kNoCharacter},
    LayoutKey{"KeyQ", 0x10, 'q', 'Q'},
    LayoutKey{"KeyW", 0x11, 'w', 'W'},
    LayoutKey{"KeyE", 0x12, 'e', 'E'},
    LayoutKey{"KeyR", 0x13, 'r', 'R'},
    LayoutKey{"KeyT", 0x14, 't', 'T'},
    LayoutKey{"KeyY", 0x15, 'y', 'Y'},
    LayoutKey{"KeyU", 0x16, 'u', 'U'},
    LayoutKey{"KeyI", 0x17, 'i', 'I'},
    LayoutKey{"KeyO", 0x18, 'o', 'O'},
    LayoutKey{"KeyP", 0x19, 'p', 'P'},
    LayoutKey{"BracketLeft", 0x1A, '[', '{'},
    LayoutKey{"BracketRight", 0x1B, ']', '}'},
    LayoutKey{"Enter", 0x1C, 0x0D, 0x0D},
    LayoutKey{"KeyA", 0x1E, 'a', 'A'},
    LayoutKey{"KeyS", 0x1F, 's', 'S'},
    LayoutKey{"KeyD", 0x20, 'd', 'D'},
    LayoutKey{"KeyF", 0x21, 'f', 'F'},
    LayoutKey{"KeyG", 0x22, 'g', 'G'},
    LayoutKey{"KeyH", 0x23, 'h', 'H'},
    LayoutKey{"KeyJ", 0x24, 'j', 'J'},
    LayoutKey{"KeyK", 0x25, 'k', 'K'},
    LayoutKey{"KeyL", 0x26, 'l', 'L'},
    LayoutKey{"Semicolon", 0x27, ';', ':'},
    LayoutKey{"Quote", 0x28, '\'', '"'},
    LayoutKey{"Backquote", 0x29, '`', '~'},
    LayoutKey{"Backslash", 0x2B, '\\', '|'},
    LayoutKey{"KeyZ", 0x2C, 'z', 'Z'},
    LayoutKey{"KeyX", 0x2D, 'x', 'X'},
    LayoutKey{"KeyC", 0x2E, 'c', 'C'},
    LayoutKey{"KeyV", 0x2F, 'v', 'V'},
    LayoutKey{"KeyB", 0x30, 'b', 'B'},
    LayoutKey{"KeyN", 0x31, 'n', 'N'},
    LayoutKey{"KeyM", 0x32, 'm', 'M'},
    LayoutKey{"Comma", 0x33, ',', '<'},
    LayoutKey{"Period", 0x34, '.', '>'},
    LayoutKey{"Slash", 0x35, '/', '?'},
    LayoutKey{"NumpadMultiply", 0x37, '*', '*'},
    LayoutKey{"Space", 0x39, ' ', ' '},
    LayoutKey{"F1", 0x3B, kNoCharacter, kNoCharacter},
    LayoutKey{"F2", 0x3C, kNoCharacter, kNoCharacter},
    LayoutKey{"F3", 0x3D, kNoCharacter, kNoCharacter},
    LayoutKey{"F4", 0x3E, kNoCharacter, kNoCharacter},
    LayoutKey{"F5", 0x3F, kNoCharacter, kNoCharacter},
    LayoutKey{"F6", 0x40, kNoCharacter, kNoCharacter},
    LayoutKey{"F7", 0x41, kNoCharacter, kNoCharacter},
    LayoutKey{"F8", 0x42, kNoCharacter, kNoCharacter},
    LayoutKey{"F9", 0x43, kNoCharacter, kNoCharacter},
    LayoutKey{"F10", 0x44, kNoCharacter, kNoCharacter},
    LayoutKey{"NumpadSubtract", 0x4A, '-', '-'},
    LayoutKey{"NumpadAdd", 0x4E, '+', '+'},
    LayoutKey{"IntlBackslash", 0x56, '\\', '|'},
    LayoutKey{"F11", 0x57, kNoCharacter, kNoCharacter},
    LayoutKey{"F12", 0x58, kNoCharacter, kNoCharacter},
    // The keys of the enhanced keyboard send E0 first; port 60h is left with the last byte.
    LayoutKey{"NumpadEnter", 0x1C, 0x0D, 0x0D},
    LayoutKey{"NumpadDivide", 0x35, '/', '/'},
    LayoutKey{"PrintScreen", 0x37, kNoCharacter, kNoCharacter},
    LayoutKey{"Pause", 0x46, kNoCharacter, kNoCharacter},  // Ctrl+Break's code; Pause has none
    LayoutKey{"Home", 0x47, kNoCharacter, kNoCharacter},
    LayoutKey{"ArrowUp", 0x48, kNoCharacter, kNoCharacter},
    LayoutKey{"PageUp", 0x49, kNoCharacter, kNoCharacter},
    LayoutKey{"ArrowLeft", 0x4B, kNoCharacter, kNoCharacter},
    LayoutKey{"ArrowRight", 0x4D, kNoCharacter, kNoCharacter},
    LayoutKey{"End", 0x4F, kNoCharacter, kNoCharacter},
    LayoutKey{"ArrowDown", 0x50, kNoCharacter, kNoCharacter},
    LayoutKey{"PageDown", 0x51, kNoCharacter, kNoCharacter},
    LayoutKey{"Insert", 0x52, kNoCharacter, kNoCharacter},
    LayoutKey{"Delete", 0x53, kNoCharacter, kNoCharacter},
    LayoutKey{"ContextMenu", 0x5D, kNoCharacter, kNoCharacter},
};

// The keypad: cursor keys, or digits while Num Lock is on (Shift inverts it).
struct KeypadKey {
    std::string_view code;
    std::uint8_t scanCode;
    std::uint8_t digit;
};

inline constexpr std::array kKeypadKeys = {
    KeypadKey{"Numpad7", 0x47, '7'},       KeypadKey{"Numpad8", 0x48, '8'},
    KeypadKey{"Numpad9", 0x49, '9'},       KeypadKey{"Numpad4", 0x4B, '4'},
    KeypadKey{"Numpad5", 0x4C, '5'},       KeypadKey{"Numpad6", 0x4D, '6'},
    KeypadKey{"Numpad1", 0x4F, '1'},       KeypadKey{"Numpad2", 0x50, '2'},
    KeypadKey{"Numpad3", 0x51, '3'},       KeypadKey{"Numpad0", 0x52, '0'},
    KeypadKey{"NumpadDecimal", 0x53, '.'},
};

// Keys the BIOS only notes in its shift state: no keystroke enters the queue.
struct ShiftKey {
    std::string_view code;
    std::uint8_t scanCode;
};

inline constexpr std::array kShiftKeys = {
    ShiftKey{"ControlLeft", 0x1D}, ShiftKey{"ControlRight", 0x1D}, ShiftKey{"ShiftLeft", 0x2A},
    ShiftKey{"ShiftRight", 0x36},  ShiftKey{"AltLeft", 0x38},      ShiftKey{"AltRight", 0x38},
    ShiftKey{"CapsLock", 0x3A},    ShiftKey{"NumLock", 0x45},      ShiftKey{"ScrollLock", 0x46},
    ShiftKey{"MetaLeft", 0x5B},    ShiftKey{"MetaRight", 0x5C},
};

}  // namespace pc
