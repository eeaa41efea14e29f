// The 80 x 25 colour text screen of mode 03h: a character and an attribute per cell, and
// the cursor, written as the BIOS's teletype output writes (advance, line break, scroll).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
inline constexpr int kTextCells = kTextColumns * kTextRows;
inline constexpr int kTextCellBytes = 2;  // the character, then its attribute

// Attribute: background in bits 4..6 (bit 7 makes the character blink), foreground in 0..3.
inline constexpr std::uint8_t kLightGreyOnBlack = 0x07;
inline constexpr std::uint8_t kAttributeBlink = 0x80;
inline constexpr std::uint8_t kBlank = ' ';

struct TextCell {
    std::uint8_t character = kBlank;
    std::uint8_t attribute = kLightGreyOnBlack;
    bool operator==(const TextCell&) const = default;
};

class TextScreen {
  public:
    using Memory = std::array<std::uint8_t, kTextCells * kTextCellBytes>;

    TextScreen();  // blank, light grey on black, the cursor home

    // What a mode set leaves: every cell blank in light grey on black, the cursor home.
    void Clear();
    // At the cursor in this attribute: a line feed goes to column 1 of the next row, a
    // carriage return to column 1 of this one, a backspace one column back, a bell is not
    // shown; at the bottom the screen scrolls up one row, the new row blank in attribute.
    void Write(std::string_view text, std::uint8_t attribute);

    TextCell At(int row, int column) const;
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }
    // The cells as the display memory holds them, row by row.
    const Memory& memory() const { return memory_; }

    bool operator==(const TextScreen&) const = default;

  private:
    void LineFeed(std::uint8_t attribute);

    Memory memory_{};
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
};

}  // namespace pc
