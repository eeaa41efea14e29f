// The text scroller: a window opens in the picture, the scroller lines rise through it
// one pixel row per clock tick (as fast as the machine goes while a key is held), and
// the window closes again from the bottom up.
#include <algorithm>
#include <array>
#include <cstring>

#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "intro/data_files.h"
#include "intro/picture_layout.h"
#include "intro/scenes.h"
#include "intro/scroller_tables.h"
#include "support/justify.h"
#include "support/timing.h"

namespace tovel {
namespace {

constexpr int kWindowWidth = kScrollRight - kScrollLeft + 1;

constexpr std::uint8_t kRampRedStart = 63;
constexpr std::uint8_t kRampRedStep = 2;
constexpr std::uint8_t kRampBlueStep = 6;

constexpr std::uint16_t kRowsPerLine = 13;  // 10 glyph rows and 3 blank ones
constexpr std::uint8_t kCellsPerLine = kScrollerLineCapacity;
constexpr std::uint8_t kLastHeldScanCode = 0x7E;
constexpr std::uint8_t kKeyboardReset = 0x80;

struct ScrollState {
    std::uint16_t row = 0;   // R: the pixel row of the current line that is due
    std::uint16_t line = 1;  // L: the current entry of the scroller lines
    bool finished = false;
};

std::uint8_t* WindowRow(int y) {
    return pc::Screen().data() + y * pc::kScreenWidth + kScrollLeft;
}

void ClearScrollWindow() {
    for (int y = kScrollTop; y <= kScrollBottom; ++y) {
        WaitTick();
        std::memset(WindowRow(y), 0, kWindowWidth);
    }
}

void SetScrollColors() {
    for (int i = 0; i < kScrollRampCount; ++i)
        SetColor(static_cast<std::uint8_t>(kScrollRampFirst + i),
                 static_cast<std::uint8_t>(kRampRedStart - kRampRedStep * i), 0,
                 static_cast<std::uint8_t>(kRampBlueStep * i));
}

void ScrollWindowUp() {
    for (int y = kScrollTop + 1; y <= kScrollBottom; ++y)
        std::memcpy(WindowRow(y - 1), WindowRow(y), kWindowWidth);
    std::memset(WindowRow(kScrollBottom), 0, kWindowWidth);
}

void AdvanceScroll(ScrollState& state) {
    if (++state.row > kRowsPerLine - 1) {
        state.row = 0;
        if (++state.line > LineCount) state.finished = true;
    }
}

// The font's glyph of each character code, the first of its glyphs that has that code;
// looked up once, not searched for every character of every row drawn.
using GlyphsByCode = std::array<const Glyph*, 256>;

GlyphsByCode IndexFont() {
    GlyphsByCode byCode{};
    for (const Glyph& glyph : ScrollerFont)
        if (!byCode[glyph.code]) byCode[glyph.code] = &glyph;  // the first match wins
    return byCode;
}

const Glyph* FindGlyph(char character) {
    static const GlyphsByCode byCode = IndexFont();
    return byCode[static_cast<std::uint8_t>(character)];
}

void DrawTextRow(std::uint16_t x, std::uint16_t y, std::uint8_t row, std::uint8_t color,
                 std::string_view text) {
    if (text.empty()) return;
    for (char character : text) {
        if (const Glyph* glyph = FindGlyph(character)) {
            const std::uint8_t bits = glyph->rows[row];
            for (int k = 0; k < kScrollerGlyphWidth; ++k)
                if (bits & (1 << k)) PutPixel(static_cast<std::uint16_t>(x + k), y, color);
        }
        x += kScrollerCellWidth;
    }
}

void ScrollStep(ScrollState& state) {
    if (pc::PortIn(pc::kPortKeyboardData) > kLastHeldScanCode) WaitTick();
    while (pc::KeyPressed()) pc::ReadKey();
    ScrollWindowUp();
    AdvanceScroll(state);
    if (state.line <= LineCount && state.row < kScrollerGlyphRows) {
        const std::string text = Justify(ScrollerLine(state.line), kCellsPerLine, 'c');
        DrawTextRow(kScrollLeft, kScrollBottom, static_cast<std::uint8_t>(state.row),
                    static_cast<std::uint8_t>(kScrollRampFirst + state.row), text);
    }
}

void RestoreScrollWindow() {
    const PictureBuffer picture = TakePictureBuffer();
    std::uint8_t scratchPalette[pc::kDacBytes];
    LoadPcx(kTvPicture, Palette(scratchPalette), picture);
    for (int y = kScrollBottom; y >= kScrollTop; --y) {
        WaitTick();
        std::memcpy(WindowRow(y), picture.data() + y * pc::kScreenWidth + kScrollLeft,
                    kWindowWidth);
    }
    ReleasePictureBuffer(picture);
}

}  // namespace

void ScrollerScene() {
    ScrollState state;
    ClearScrollWindow();
    SetScrollColors();
    pc::PortOut(pc::kPortKeyboardData, kKeyboardReset);
    while (!state.finished) ScrollStep(state);
    RestoreScrollWindow();
}

}  // namespace tovel
