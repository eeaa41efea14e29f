// SDL keys as the PC keyboard's set-1 scan codes and the BIOS characters beside them.
#include "hosts/sdl/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hosts {
namespace {

// Checks TranslateKey, which turns an SDL key and a modifier state into an optional PcKey: a scan
// code, a character and whether the key makes a keystroke. One table drives the keys that
// translate, and a second test takes keys that give no value. Shift, Caps Lock, Num Lock, Ctrl and
// Alt reach the function through its modifiers argument, so a row needs no earlier key press.
TEST(SdlKeyboard, KeysBecomeSetOneCodesAndBiosCharacters) {
    struct Case {
        const char* fault;
        SDL_Scancode key;
        Uint16 modifiers;
        std::uint8_t scanCode;
        std::uint8_t character;
        bool makesKeystroke;
    };
    // A fault often words the wrong behaviour its row would expose: "Shift is ignored" expects
    // 'Q', not 'q'. Caps Lock alone gives 'Z', but with Shift the two cancel to 'z'. A character
    // of 0 does not by itself mean that nothing is queued: Up has 0 and makes a keystroke, while
    // left Shift has 0 and makes none.
    const std::vector<Case> cases = {
        {"letters take SDL's USB order, not the PC's", SDL_SCANCODE_A, 0, 0x1E, 'a', true},
        {"the space bar, the key the scroller's users hold", SDL_SCANCODE_SPACE, 0, 0x39, ' ',
         true},
        {"Shift is ignored", SDL_SCANCODE_Q, KMOD_LSHIFT, 0x10, 'Q', true},
        {"Caps Lock is ignored for letters", SDL_SCANCODE_Z, KMOD_CAPS, 0x2C, 'Z', true},
        {"Caps Lock and Shift do not cancel", SDL_SCANCODE_Z, KMOD_CAPS | KMOD_RSHIFT, 0x2C, 'z',
         true},
        {"Caps Lock shifts a digit", SDL_SCANCODE_1, KMOD_CAPS, 0x02, '1', true},
        {"shifted digits take the US symbols", SDL_SCANCODE_2, KMOD_LSHIFT, 0x03, '@', true},
        {"Ctrl+letter is not a control character", SDL_SCANCODE_C, KMOD_LCTRL, 0x2E, 0x03, true},
        {"Alt+letter carries a character", SDL_SCANCODE_X, KMOD_LALT, 0x2D, 0, true},
        {"Enter is not a carriage return", SDL_SCANCODE_RETURN, 0, 0x1C, 0x0D, true},
        {"Escape's code", SDL_SCANCODE_ESCAPE, 0, 0x01, 0x1B, true},
        {"a cursor key has a character", SDL_SCANCODE_UP, 0, 0x48, 0, true},
        {"a function key has a character", SDL_SCANCODE_F10, 0, 0x44, 0, true},
        {"the keypad ignores Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM, 0x48, '8', true},
        {"the keypad without Num Lock gives digits", SDL_SCANCODE_KP_8, 0, 0x48, 0, true},
        {"Shift does not invert Num Lock", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, 0x48, 0,
         true},
        {"a shift key queues a keystroke", SDL_SCANCODE_LSHIFT, 0, 0x2A, 0, false},
        {"the right shift key has its own code", SDL_SCANCODE_RSHIFT, 0, 0x36, 0, false},
        {"Ctrl queues a keystroke", SDL_SCANCODE_RCTRL, 0, 0x1D, 0, false},
    };
    for (const Case& c : cases) {
        const std::optional<PcKey> key = TranslateKey(c.key, c.modifiers);
        // Must stop the test here, since the lines below read through the optional and that is
        // undefined when it is empty.
        ASSERT_TRUE(key.has_value()) << c.fault;
        EXPECT_EQ(key->scanCode, c.scanCode) << c.fault;
        EXPECT_EQ(key->character, c.character) << c.fault;
        EXPECT_EQ(key->makesKeystroke, c.makesKeystroke) << c.fault;
        // Port 60h tells a held key by a make code of 7Eh or less.
        EXPECT_LE(key->scanCode, 0x7E) << c.fault;
    }
}

TEST(SdlKeyboard, KeysThePcLacksAreLeftOut) {
    EXPECT_FALSE(TranslateKey(SDL_SCANCODE_AUDIONEXT, 0).has_value());
    EXPECT_FALSE(TranslateKey(SDL_SCANCODE_F13, 0).has_value());
}

}  // namespace
}  // namespace hosts
