// The text screen's cells and cursor, and the teletype writes that move them.
#include "machine/text_screen.h"

#include <algorithm>

namespace pc {
namespace {

// Keeps the text screen as one flat array of character and attribute pairs, row by row, with a
// cursor that Write moves through it. Both a line feed and a filled row go through LineFeed, which
// scrolls at the bottom, so the cursor is back inside the screen after every character.
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kBackspace = '\b';
constexpr char kBell = '\a';
constexpr std::size_t kRowBytes = kTextColumns * kTextCellBytes;

// Writes in pairs, so the span must hold whole cells.
void FillBlank(std::span<std::uint8_t> cells, std::uint8_t attribute) {
    for (std::size_t i = 0; i < cells.size(); i += kTextCellBytes) {
        cells[i] = kBlank;
        cells[i + 1] = attribute;
    }
}

}  // namespace

TextScreen::TextScreen() {
    Clear();
}

void TextScreen::Clear() {
    FillBlank(memory_, kLightGreyOnBlack);
    cursorRow_ = 0;
    cursorColumn_ = 0;
}

// Row and column count from 0 and are not checked here.
TextCell TextScreen::At(int row, int column) const {
    const std::size_t at = (static_cast<std::size_t>(row) * kTextColumns + column) * kTextCellBytes;
    return {memory_[at], memory_[at + 1]};
}

void TextScreen::LineFeed(std::uint8_t attribute) {
    cursorColumn_ = 0;
    // From row 24 the increment gives 25, which falls through to the scroll.
    if (++cursorRow_ < kTextRows) return;
    // The ranges overlap; a forward copy is correct because the destination starts before the
    // source.
    std::copy(memory_.begin() + kRowBytes, memory_.end(), memory_.begin());
    FillBlank(std::span(memory_).last(kRowBytes), attribute);
    cursorRow_ = kTextRows - 1;
}

void TextScreen::Write(std::string_view text, std::uint8_t attribute) {
    for (const char c : text) {
        switch (c) {
            case kLineFeed:
                LineFeed(attribute);
                break;
            case kCarriageReturn:
                cursorColumn_ = 0;
                break;
            case kBackspace:
                // Moves the cursor without erasing, and stops at the row's start.
                if (cursorColumn_ > 0) --cursorColumn_;
                break;
            case kBell:
                break;
            default: {
                // Row 2, column 5 gives (2 * 80 + 5) * 2 = 330.
                const std::size_t at =
                    (static_cast<std::size_t>(cursorRow_) * kTextColumns + cursorColumn_) *
                    kTextCellBytes;
                memory_[at] = static_cast<std::uint8_t>(c);
                memory_[at + 1] = attribute;
                // The wrap comes with the 80th character, not the 81st, so filling the bottom row
                // scrolls at once.
                if (++cursorColumn_ == kTextColumns) LineFeed(attribute);
            }
        }
    }
}

}  // namespace pc
