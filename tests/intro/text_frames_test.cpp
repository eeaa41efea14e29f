// The text screens of a whole run as the display shows them: the cells, their colours and
// the cursor at the moments that matter, and the cursor's underline in the scanned image.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "display/display_image.h"
#include "harness/test_machine.h"
#include "intro/intro.h"
#include "machine/frames.h"

namespace tovel {
namespace {

constexpr int kLoadingRow = 1;
constexpr int kFirstDotColumn = 7;  // after "Loading"
constexpr int kLastDotColumn = kFirstDotColumn + 19;

// Every text screen shown, by the first frame that showed it.
class TextFrames : public pc::MachineObserver {
  public:
    void OnFrame(const pc::FrameView& frame) override {
        if (frame.textMode() && (screens.empty() || !(screens.rbegin()->second == *frame.text)))
            screens.emplace(frame.number, *frame.text);
    }
    void OnFinalScreen(const pc::FrameView& screen) override {
        finalScreen = *screen.text;
        finalNumber = screen.number;
    }
    // The first screen shown whose cell at (row, column) holds character.
    const pc::TextScreen* FirstWith(int row, int column, char character) const {
        for (const auto& [number, screen] : screens)
            if (screen.At(row, column).character == static_cast<std::uint8_t>(character))
                return &screen;
        return nullptr;
    }

    std::map<std::int64_t, pc::TextScreen> screens;
    pc::TextScreen finalScreen;
    std::int64_t finalNumber = 0;
};

TEST(TextFrames, TheLoadingDotsTheClosingTextAndTheCursorAsShown) {
    test::TestMachine tm(pc::MachineConfig{.dataDirectory = test::DataDirectory()});
    TextFrames shown;
    tm.machine.AddObserver(&shown);
    ASSERT_EQ(test::RunProgram(RunIntro).code, 0);

    const pc::TextScreen* firstDot = shown.FirstWith(kLoadingRow, kFirstDotColumn, '.');
    const pc::TextScreen* lastDot = shown.FirstWith(kLoadingRow, kLastDotColumn, '.');
    ASSERT_TRUE(firstDot && lastDot) << "the dots are shown";
    struct Case {
        const char* fault;
        const pc::TextScreen* screen;
        int row, column;
        char character;
        std::uint8_t attribute;
    };
    const std::vector<Case> cases = {
        {"the banner is not at the top left", firstDot, 0, 0, 'T', pc::kLightGreyOnBlack},
        {"the first dot is not after Loading", firstDot, kLoadingRow, kFirstDotColumn, '.',
         pc::kLightGreyOnBlack},
        {"the first dot comes with a second", firstDot, kLoadingRow, kFirstDotColumn + 1, ' ',
         pc::kLightGreyOnBlack},
        {"the twentieth dot is not at column 27", lastDot, kLoadingRow, kLastDotColumn, '.',
         pc::kLightGreyOnBlack},
        {"the mode set does not clear the loading screen", &shown.finalScreen, kLoadingRow,
         kFirstDotColumn, ' ', pc::kLightGreyOnBlack},
        {"the title is not centred one column left of the middle", &shown.finalScreen, 0, 19, 'T',
         pc::kLightGreyOnBlack},
        {"the title has a character before its centring", &shown.finalScreen, 0, 18, ' ',
         pc::kLightGreyOnBlack},
        {"the address block does not start in column 25", &shown.finalScreen, 14, 24, 'T',
         pc::kLightGreyOnBlack},
        {"the last row is not row 20", &shown.finalScreen, 19, 24, 'F', pc::kLightGreyOnBlack},
    };
    for (const Case& c : cases) {
        const pc::TextCell cell = c.screen->At(c.row, c.column);
        EXPECT_EQ(cell.character, static_cast<std::uint8_t>(c.character)) << c.fault;
        EXPECT_EQ(cell.attribute, c.attribute) << c.fault;
    }
    EXPECT_EQ(firstDot->cursorRow(), kLoadingRow);
    EXPECT_EQ(firstDot->cursorColumn(), kFirstDotColumn + 1) << "the cursor follows the dot";
    EXPECT_EQ(lastDot->cursorColumn(), kLastDotColumn + 1);
    EXPECT_EQ(shown.finalScreen.cursorRow(), 20) << "the cursor ends at column 1 of row 21";
    EXPECT_EQ(shown.finalScreen.cursorColumn(), 0);

    // The final screen's cursor in the scanned image: an underline in light grey on lines
    // 13 and 14 of its cell while it shows, the background while it does not.
    std::vector<std::uint8_t> rgb(display::kLargestDisplayRgbBytes);
    const pc::Dac::Table black{};
    const std::array<std::uint8_t, pc::kScreenBytes> none{};
    for (const bool on : {true, false}) {
        std::int64_t number = shown.finalNumber;
        while (pc::CursorShown(number) != on) ++number;
        display::RenderDisplay({number, 0, pc::kModeText, none, &black, &shown.finalScreen}, rgb);
        const int y = 20 * pc::kTextGlyphHeight + display::kCursorFirstLine;
        const int x = display::kTextCellDots / 2;
        const std::uint8_t grey = pc::Expand6To8(display::kTextPalette[pc::kLightGreyOnBlack][0]);
        for (const int line : {y, y + 1})
            EXPECT_EQ(rgb[(line * display::kTextScanWidth + x) * 3], on ? grey : 0)
                << (on ? "the cursor does not show" : "the cursor does not blink");
    }
}

}  // namespace
}  // namespace tovel
