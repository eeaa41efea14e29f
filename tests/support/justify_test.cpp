// Fitting a text to a width: the cut, the padding of each mode and the modes that give
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/justify.h"

namespace tovel {
namespace {

// Runs Justify over a table of texts, widths and modes, comparing the whole string so that
// misplaced spaces count as well as a wrong length. A text longer than the width keeps its
// beginning in all three modes, a shorter one is filled with spaces, and a mode other than 'l',
// 'c' or 'r' gives an empty string.
TEST(Justify, CutsAndPadsPerMode) {
    struct Case {
        const char* fault;
        std::string text;
        std::uint8_t width;
        char mode;
        std::string expected;
    };
    const std::string forty(40, 'x');
    const std::string sixtyNine(69, 'y');
    // When centring leaves an odd gap, the extra space goes to the right: 79 - 40 = 39 splits into
    // 19 and 20, and 8 - 3 = 5 into 2 and 3. The even gap 79 - 69 = 10 gives 5 on each side. Width
    // is a std::uint8_t, so 255 is the largest that can be asked for.
    const std::vector<Case> cases = {
        {"centring puts the first space on the left", "abc", 8, 'c', "  abc   "},
        {"centring an odd gap splits it the wrong way", forty, 79, 'c',
         std::string(19, ' ') + forty + std::string(20, ' ')},
        {"centring an even gap is uneven", sixtyNine, 79, 'c',
         std::string(5, ' ') + sixtyNine + std::string(5, ' ')},
        {"left pads on the wrong side", "abc", 5, 'l', "abc  "},
        {"right pads on the wrong side", "abc", 5, 'r', "  abc"},
        {"a text of the width is changed", "abc", 3, 'c', "abc"},
        {"left loses the beginning in the cut", "abcdef", 3, 'l', "abc"},
        {"centre loses the beginning in the cut", "abcdef", 3, 'c', "abc"},
        {"right keeps the end instead of the beginning", "abcdef", 3, 'r', "abc"},
        {"an empty text is not padded (l)", "", 5, 'l', "     "},
        {"an empty text is not padded (c)", "", 5, 'c', "     "},
        {"an empty text is not padded (r)", "", 5, 'r', "     "},
        {"width 0 leaves something (l)", "abc", 0, 'l', ""},
        {"width 0 leaves something (c)", "abc", 0, 'c', ""},
        {"width 0 leaves something (r)", "abc", 0, 'r', ""},
        {"an upper-case mode is taken as centre", "abc", 8, 'C', ""},
        {"an upper-case mode is taken as left", "abc", 8, 'L', ""},
        {"an unknown mode gives text", "abc", 8, 'x', ""},
        {"a zero mode character gives text", "abc", 8, '\0', ""},
        {"the widest result is cut short", std::string(255, 'z'), 255, 'r', std::string(255, 'z')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Justify(c.text, c.width, c.mode), c.expected) << c.fault;
    }
}

}  // namespace
}  // namespace tovel
