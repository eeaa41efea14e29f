// The scroller's text and font: the entries at their numbers and lengths, and a glyph for
// every character the text uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "intro/scroller_tables.h"

namespace tovel {
namespace {

// Pins the scroller's text and font tables. Three tests share out the text: 31 entries must be
// empty, 41 must match a quoted string and 22 must keep their length, some with a fixed prefix,
// which together make all 94. The font tests fix the set of codes and the place of a few records,
// then walk the text again to see that each non-blank character has a glyph. Entry and record
// numbers count from 1, while ScrollerFont is indexed from 0, so record 68 is index 67.
constexpr int kLongestEntry = 27;
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kHyphen = 0x2D;

TEST(ScrollerLines, CountAndEmptyEntries) {
    ASSERT_EQ(LineCount, 94);
    const std::set<int> empty = {5,  6,  8,  10, 13, 17, 21, 24, 38, 39, 43, 44, 52, 53, 54, 57,
                                 59, 60, 65, 66, 73, 74, 80, 81, 87, 88, 90, 91, 92, 93, 94};
    // A set drops duplicates, so a number typed twice above would show here as a size below 31.
    ASSERT_EQ(empty.size(), 31u);
    std::size_t longest = 0;
    for (int n = 1; n <= LineCount; ++n) {
        const std::string_view line = ScrollerLine(n);
        EXPECT_EQ(line.empty(), empty.count(n) == 1) << "entry " << n << " moved or missing";
        longest = std::max(longest, line.size());
    }
    // The maximum must be met exactly, not just kept; entry 69, a row of 27 hyphens, reaches it.
    EXPECT_EQ(longest, static_cast<std::size_t>(kLongestEntry));
    EXPECT_LE(longest, kScrollerLineCapacity);
}

TEST(ScrollerLines, QuotedEntriesAreExact) {
    const std::string hyphens(27, '-');
    const std::vector<std::pair<int, std::string>> quoted = {
        {1, "-"},
        {2, "---"},
        {3, "-----"},
        {4, "Is this Working?"},
        {7, "Yeah!"},
        {9, "We Are The Tovel!"},
        {14, "... and now it is time to"},
        {15, "celebrate our FIRST"},
        {16, "ANNIVERSARY!"},
        {18, "And then?"},
        {19, "?????????"},
        {20, "Dunno, ya tell us!"},
        {22, "You may wonder over the"},
        {23, "stupid name of this intro."},
        {25, "The explanation is quite"},
        {26, "simple. There's a really"},
        {27, "lame everyday TV show"},
        {28, "for teenagers here in"},
        {30, "annoyed because of it. Thus"},
        {31, "we created this really"},
        {32, "annoying intro which we"},
        {33, "hope is at least a bit"},
        {34, "better than TV show having"},
        {40, "And then to the last (but"},
        {41, "not least) part..."},
        {42, "the GREETZ!"},
        {45, "So..."},
        {55, "L4m3r gr33tZ g0 t0"},
        {56, "(the worst lamerz we know!)"},
        {61, "List of active members:"},
        {67, "We'd like to announce a"},
        {68, "new member:"},
        {69, hyphens},
        {72, hyphens},
        {75, "Credits for this intro"},
        {82, "As you may know we got tons"},
        {83, "of members, but they aren't"},
        {84, "even capable of promoting"},
        {85, "our activities!!!"},
        {86, "(They just suck!)"},
        {89, "--- THE END ---"},
    };
    for (const auto& [n, text] : quoted) EXPECT_EQ(ScrollerLine(n), text) << "entry " << n;
}

TEST(ScrollerLines, OwnEntriesKeepTheirLengthsAndForms) {
    struct Case {
        const char* fault;
        int entry;
        std::size_t length;
        std::string_view prefix;  // the part of the form that is fixed
    };
    constexpr const char* kMoved = "another length moves the entry's centring, every pixel of it";
    constexpr const char* kCredit = "a credit line lost its fixed form or its length";
    const std::vector<Case> cases = {
        {kMoved, 11, 26, ""},         {kMoved, 12, 26, ""},
        {kMoved, 29, 24, ""},         {kMoved, 35, 24, ""},
        {kMoved, 36, 20, ""},         {kMoved, 37, 8, ""},
        {kMoved, 46, 16, ""},         {kMoved, 47, 4, ""},
        {kMoved, 48, 7, ""},          {kMoved, 49, 9, ""},
        {kMoved, 50, 9, ""},          {kMoved, 51, 23, ""},
        {kMoved, 58, 15, ""},         {kCredit, 62, 15, "Leader: "},
        {kCredit, 63, 14, "Coder: "}, {kCredit, 64, 16, "Musician: "},
        {kMoved, 70, 6, ""},          {kCredit, 71, 24, "("},
        {kMoved, 76, 23, ""},         {kMoved, 77, 24, ""},
        {kMoved, 78, 21, ""},         {kMoved, 79, 24, ""},
    };
    for (const Case& c : cases) {
        const std::string_view line = ScrollerLine(c.entry);
        EXPECT_EQ(line.size(), c.length) << c.fault << ": entry " << c.entry << ": " << line;
        // Length and prefix together fix the room left for the name: entry 62 has 15 characters, 8
        // of them the prefix, so 7 remain.
        EXPECT_TRUE(line.starts_with(c.prefix)) << c.fault << ": entry " << c.entry << ": " << line;
    }
    const std::string_view coder = ScrollerLine(63);
    // The blank counts towards entry 63's length of 14: 7 characters of prefix, 6 of name and the
    // blank. Trimming it would make 13 and move the centring.
    EXPECT_TRUE(coder.ends_with(' ') && !coder.ends_with("  ")) << "entry 63 ends with one blank";
    EXPECT_TRUE(ScrollerLine(71).ends_with(")")) << "the nickname is in parentheses";
}

TEST(ScrollerFont, RecordsAndTheFirstHyphen) {
    // Fatal, because the checks below index records up to the 93rd.
    ASSERT_EQ(ScrollerFont.size(), 93u);
    const auto firstHyphen = std::find_if(ScrollerFont.begin(), ScrollerFont.end(),
                                          [](const Glyph& g) { return g.code == kHyphen; });
    // Fatal as well, because the iterator is dereferenced below to compare the rows of the two
    // hyphens.
    ASSERT_NE(firstHyphen, ScrollerFont.end());
    EXPECT_EQ(firstHyphen - ScrollerFont.begin() + 1, 68) << "the first match is record 68";
    EXPECT_EQ(ScrollerFont[76].code, kHyphen) << "record 77 is the second hyphen";
    EXPECT_EQ(ScrollerFont[76].rows, firstHyphen->rows);

    // Every code once, but the hyphen twice, and the set of the font exactly.
    std::multiset<int> codes;
    for (const Glyph& g : ScrollerFont) codes.insert(g.code);
    EXPECT_EQ(codes.count(kHyphen), 2u);
    EXPECT_EQ(codes.count(kBlank), 0u) << "the blank draws as an empty cell";
    // From '!' to '~' there are 94 codes; 7 erased and 5 added give 92. With 93 records in all and
    // the hyphen counted twice, equal sets mean that no other code repeats, which the sets alone
    // would not reveal.
    std::set<int> expected;
    for (int c = '!'; c <= '~'; ++c) expected.insert(c);
    for (int c : {';', '=', '\\', '`', '{', '|', '}'}) expected.erase(c);
    for (int c : {0x84, 0x8E, 0x94, 0x99, 0xAB}) expected.insert(c);  // a, A, o, O umlauts, 1/2
    EXPECT_EQ(std::set<int>(codes.begin(), codes.end()), expected);
    EXPECT_EQ(ScrollerFont[0].code, 'A');
    EXPECT_EQ(ScrollerFont[92].code, ':');
    EXPECT_EQ(ScrollerFont[77].rows[9], 0xFF) << "the low line's last row has bit 7 set";
}

TEST(ScrollerFont, EveryCharacterOfTheTextHasAGlyph) {
    // Narrower than the font: the umlauts have glyphs but are not allowed in the text.
    const std::string_view allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!'(),-.:? ";
    for (int n = 1; n <= LineCount; ++n) {
        for (const char c : ScrollerLine(n)) {
            // Where char is signed, a byte such as 0x84 would be negative and match no glyph code;
            // the cast keeps it at 132.
            const auto code = static_cast<std::uint8_t>(c);
            EXPECT_NE(allowed.find(c), std::string_view::npos)
                << "entry " << n << " uses '" << c << "'";
            // The font has no record for the blank, so a lookup would report every space in the
            // text.
            if (code == kBlank) continue;
            const bool found = std::any_of(ScrollerFont.begin(), ScrollerFont.end(),
                                           [code](const Glyph& g) { return g.code == code; });
            EXPECT_TRUE(found) << "entry " << n << " uses '" << c << "' without a glyph";
        }
    }
}

}  // namespace
}  // namespace tovel
