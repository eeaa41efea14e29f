// The text screen as the console writes it: advance, line break, wrap, scroll, and a mode
// set that clears it.
#include "machine/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/test_machine.h"

namespace pc {
namespace {

// The high half of a text attribute is the background, 1 for blue, and the low half the
// foreground, Eh for yellow.
constexpr std::uint8_t kYellowOnBlue = 0x1E;

std::string Row(const TextScreen& screen, int row) {
    std::string text;
    for (int column = 0; column < kTextColumns; ++column)
        text += static_cast<char>(screen.At(row, column).character);
    // Trailing blanks are cut off. On a blank row find_last_not_of gives npos, and npos + 1 wraps
    // to 0, so the result is an empty string. Cells nobody wrote must therefore hold spaces, not
    // zeros.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(TextScreen, WritesAdvanceBreakWrapAndScroll) {
    struct Case {
        const char* fault;
        std::string written;
        int row;  // a row to look at, and what it holds
        std::string holds;
        int cursorRow, cursorColumn;
    };
    const std::string full(kTextColumns, 'x');
    std::string scrolled;
    // The line break after the last row number is the one that scrolls: "0" leaves at the top, "1"
    // moves into row 0, and the cursor stays on the bottom row, now blank, at column 0.
    for (int row = 0; row < kTextRows; ++row) scrolled += std::to_string(row) + "\n";
    const std::vector<Case> cases = {
        {"a write does not advance the cursor", "abc", 0, "abc", 0, 3},
        {"a line break does not go to column 1 of the next row", "ab\ncd", 1, "cd", 1, 2},
        {"a carriage return does not go back to column 1", "abc\rX", 0, "Xbc", 0, 1},
        {"a backspace does not step back", "ab\bX", 0, "aX", 0, 2},
        {"a full row does not wrap to the next", full + "y", 1, "y", 1, 1},
        {"the bottom row does not scroll the screen up", scrolled, 0, "1", kTextRows - 1, 0},
        {"the row scrolled in is not blank", scrolled, kTextRows - 1, "", kTextRows - 1, 0},
    };
    for (const Case& c : cases) {
        TextScreen screen;
        screen.Write(c.written, kYellowOnBlue);
        EXPECT_EQ(Row(screen, c.row), c.holds) << c.fault;
        EXPECT_EQ(screen.cursorRow(), c.cursorRow) << c.fault;
        EXPECT_EQ(screen.cursorColumn(), c.cursorColumn) << c.fault;
    }
}

TEST(TextScreen, TheConsoleWritesInLightGreyAndTheModeSetClears) {
    tovel::test::TestMachine tm;
    Write("ready");
    EXPECT_EQ(Row(tm.machine.text(), 0), "ready");
    EXPECT_EQ(tm.machine.text().At(0, 0).attribute, kLightGreyOnBlack);
    // The way through graphics mode makes the next call a real change of mode. The comparison then
    // takes in the whole screen object, not just the row that was written.
    SetVideoMode(kModeGraphics);
    SetVideoMode(kModeText);
    EXPECT_EQ(tm.machine.text(), TextScreen{}) << "mode 03h clears the screen and homes the cursor";
}

}  // namespace
}  // namespace pc
