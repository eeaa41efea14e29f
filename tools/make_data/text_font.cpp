// The font's glyphs drawn from rows of text, marks added to letters, and lines for the boxes.
#include "text_font.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "machine/pc.h"
#include "text_font_ascii.h"

namespace tovel::art {
namespace {

using Glyph = std::array<std::uint8_t, pc::kTextGlyphHeight>;
using Rows = std::array<std::string_view, kDrawnRows>;

constexpr int kTopLine = 2;  // the capitals' top in the 16-line cell
constexpr std::uint8_t kLeftDot = 0x80;
constexpr std::uint8_t kAllDots = 0xFF;

// A drawn row as dots, every stroke doubled to the right unless that would close a
// one-dot gap to the next stroke (so that m and w keep their counters).
std::uint8_t DrawnRow(std::string_view row) {
    std::array<bool, pc::kTextGlyphWidth + 2> dot{};
    for (std::size_t x = 0; x < row.size() && x < kDrawnColumns; ++x) dot[x] = row[x] == '#';
    std::uint8_t bits = 0;
    for (int x = 0; x < pc::kTextGlyphWidth; ++x) {
        const bool doubled = x > 0 && dot[x - 1] && !dot[x + 1];
        if (dot[x] || doubled) bits |= kLeftDot >> x;
    }
    return bits;
}

Glyph Drawn(const Rows& rows, int topLine = kTopLine) {
    Glyph glyph{};
    for (int r = 0; r < kDrawnRows; ++r)
        if (topLine + r < pc::kTextGlyphHeight) glyph[topLine + r] = DrawnRow(rows[r]);
    return glyph;
}

// Symbols beyond ASCII, drawn on the same grid.
struct DrawnSymbol {
    std::uint8_t code;
    // An entry may list fewer than 13 rows: the rest are empty views, which DrawnRow turns into
    // blank lines.
    Rows rows;
};
constexpr DrawnSymbol kSymbols[] = {
    {0x03, {"", "", ".#.#", "######", "######", "######", ".####", "..##"}},
    {0x04, {"", "", "..#", ".###", "#####", ".###", "..#"}},
    {0x07, {"", "", "", "", "..#", ".###", "..#"}},
    {0x10, {"", "#", "##", "###", "####", "###", "##", "#"}},
    {0x11, {"", "....#", "...##", "..###", ".####", "..###", "...##", "....#"}},
    {0x12, {"..#", ".###", "#.#.#", "..#", "..#", "..#", "..#", "#.#.#", ".###", "..#"}},
    {0x13, {".#..#", ".#..#", ".#..#", ".#..#", ".#..#", ".#..#", ".#..#", "", ".#..#", ".#..#"}},
    {0x17, {"..#", ".###", "#.#.#", "..#", "..#", "..#", "#.#.#", ".###", "..#", "", "#####"}},
    {0x18, {"..#", ".###", "#.#.#", "..#", "..#", "..#", "..#", "..#", "..#", "..#"}},
    {0x19, {"..#", "..#", "..#", "..#", "..#", "..#", "..#", "#.#.#", ".###", "..#"}},
    {0x1A, {"", "", "", "...#", "....#", "######", "....#", "...#"}},
    {0x1B, {"", "", "", ".#", "#", "######", "#", ".#"}},
    {0x1C, {"", "", "", "", "#", "#", "#", "######"}},
    {0x1D, {"", "", "", ".#..#", "#....#", "######", "#....#", ".#..#"}},
    {0x1E, {"", "", "", "..#", ".###", "#####", "#####"}},
    {0x1F, {"", "", "", "#####", "#####", ".###", "..#"}},
    {0x7F, {"", "", "", "..#", ".#.#", "#...#", "#...#", "#...#", "#####"}},
    {0x9B, {"", "..#", ".####", "#.#..#", "#.#", "#.#", "#.#..#", ".####", "..#"}},
    {0x9C, {"..###", ".#...#", ".#", ".#", "####", ".#", ".#", ".#", "##...#", "######"}},
    {0x9D, {"#...#", "#...#", ".#.#", "..#", "#####", "..#", "#####", "..#", "..#", "..#"}},
    {0x9F, {"...##", "..#", "..#", "..#", "#####", "..#", "..#", "..#", "..#", "..#", "#.#", ".#"}},
    {0xA6, {".###", "....#", ".####", "#...#", ".####", "", "#####"}},
    {0xA7, {".###", "#...#", "#...#", "#...#", ".###", "", "#####"}},
    {0xAA, {"", "", "", "", "######", ".....#", ".....#"}},
    {0xA9, {"", "", "", "", "######", "#", "#"}},
    {0xAE, {"", "", "", "..#..#", ".#..#", "#..#", ".#..#", "..#..#"}},
    {0xAF, {"", "", "", "#..#", ".#..#", "..#..#", ".#..#", "#..#"}},
    {0xE0, {"", "", "", ".##..#", "#..#.#", "#...#", "#...#", "#...#", "#..#.#", ".##..#"}},
    {0xE1, {".###", "#...#", "#...#", "#..#", "#.#", "#..#", "#...#", "#...#", "#...#", "#.##"}},
    {0xE2, {"######", "#", "#", "#", "#", "#", "#", "#", "#", "#"}},
    {0xE3, {"", "", "", "######", ".#..#", ".#..#", ".#..#", ".#..#", ".#..#", ".#..#"}},
    {0xE4, {"######", "#", ".#", "..#", "...#", "..#", ".#", "#", "#", "######"}},
    {0xE5, {"", "", "", ".#####", "#...#", "#....#", "#....#", "#....#", "#....#", ".####"}},
    {0xE6,
     {"", "", "", "#....#", "#....#", "#....#", "#....#", "#...##", "#####.#", "#", "#", "#"}},
    {0xE7, {"", "", "", ".#####", "..#", "..#", "..#", "..#", "..#", "...##"}},
    {0xF0, {"", "", "######", "", "", "######", "", "", "######"}},
    {0xF1, {"", "", "..#", "..#", "#####", "..#", "..#", "", "#####"}},
    {0xF2, {"", "#", ".#", "..#", "...#", "..#", ".#", "#", "", "#####"}},
    {0xF3, {"", "...#", "..#", ".#", "#", ".#", "..#", "...#", "", "#####"}},
    {0xF6, {"", "", "..#", "", "", "#####", "", "", "..#"}},
    {0xF7, {"", "", "", ".##..#", "#..##", "", ".##..#", "#..##"}},
    {0xF8, {".##", "#..#", "#..#", ".##"}},
    {0xF9, {"", "", "", "", "..#", "..#"}},
    {0xFA, {"", "", "", "", "", "..#"}},
    {0xFB,
     {"....##", "....#", "....#", "....#", "....#", "#...#", ".#..#", "..#.#", "...##", "....#"}},
    {0xFD, {".##", "#..#", "..#", ".#", "####"}},
    {0xFE, {"", "", "", ".####", ".####", ".####", ".####", ".####"}},
};

// Symbols drawn dot for dot, 8 dots a row from the line given down ('#' set): shapes whose
// strokes doubled to the right would run into each other, and those that fill the cell.
struct ExactSymbol {
    std::uint8_t code;
    int topLine;
    std::array<std::string_view, pc::kTextGlyphHeight> rows;
};
constexpr ExactSymbol kExactSymbols[] = {
    // Faces, white and black.
    {0x01,
     3,
     {"..###...", ".#...#..", "#.....#.", "#.#.#.#.", "#.....#.", "#.#.#.#.", "#..#..#.",
      "#.....#.", ".#...#..", "..###..."}},
    {0x02,
     3,
     {"..###...", ".#####..", "#######.", "##.#.##.", "#######.", "##.#.##.", "###.###.",
      "#######.", ".#####..", "..###..."}},
    // Club and spade.
    {0x05,
     4,
     {"..###...", ".#####..", "..###...", "##.#.##.", "#######.", "##.#.##.", "...#....",
      ".#####.."}},
    {0x06,
     4,
     {"...#....", "..###...", ".#####..", "#######.", "#######.", ".##.##..", "...#....",
      ".#####.."}},
    // A ring.
    {0x09, 5, {"...##...", "..#..#..", ".#....#.", ".#....#.", "..#..#..", "...##..."}},
    // Male and female.
    {0x0B,
     2,
     {"...####.", ".....##.", "....#.#.", ".###..#.", "#...#...", "#...#...", "#...#...",
      ".###...."}},
    {0x0C,
     2,
     {"..###...", ".#...#..", ".#...#..", ".#...#..", "..###...", "...#....", ".#####..",
      "...#....", "...#...."}},
    // A note and two beamed.
    {0x0D,
     2,
     {"....#...", "....##..", "....#.#.", "....#.#.", "....#...", "....#...", "..###...",
      ".####...", ".##....."}},
    {0x0E,
     2,
     {"..#####.", "..#####.", "..#...#.", "..#...#.", "..#...#.", "..#...#.", "###.###.",
      "###.###."}},
    // The sun.
    {0x0F, 3, {"...#....", ".#.#.#..", "..###...", "###.###.", "..###...", ".#.#.#..", "...#...."}},
    // Pilcrow and section sign.
    {0x14,
     2,
     {".######.", "####.##.", "####.##.", ".###.##.", "...#.##.", "...#.##.", "...#.##.",
      "...#.##.", "...#.##.", "...#.##."}},
    {0x15,
     2,
     {".####...", "##..##..", ".##.....", "..###...", ".##.##..", ".##.##..", "..###...",
      "....##..", "##..##..", ".####..."}},
    // A thick bar.
    {0x16, 9, {"#######.", "#######.", "#######."}},
    // Small ae and capital AE, the peseta.
    {0x91, 5, {".##.##..", "...#..#.", ".######.", "#..#....", "#..#....", "#..#..#.", ".##.##.."}},
    {0x92,
     2,
     {"..#####.", ".##.#...", "##..#...", "##..#...", "##..###.", "######..", "##..#...",
      "##..#...", "##..#...", "##..###."}},
    {0x9E,
     2,
     {"#####...", "##..##..", "##..##..", "#####.#.", "##...###", "##....#.", "##....#.",
      "##....#.", "##....#.", "##.....#"}},
    // One half and one quarter.
    {0xAB,
     2,
     {".#....#.", "##...#..", ".#..#...", "###.#...", "...#....", "..#.##..", ".#.#..#.",
      ".#...#..", "#...#...", "...####."}},
    {0xAC,
     2,
     {".#....#.", "##...#..", ".#..#...", "###.#...", "...#....", "..#..#..", ".#..##..",
      ".#.#.#..", "#..####.", ".....#.."}},
    // Greek letters.
    {0xE8,
     2,
     {".#####..", "...#....", ".#####..", "##.#.##.", "##.#.##.", "##.#.##.", "##.#.##.",
      ".#####..", "...#....", ".#####.."}},
    {0xE9,
     2,
     {".#####..", "##...##.", "##...##.", "##...##.", "#######.", "##...##.", "##...##.",
      "##...##.", "##...##.", ".#####.."}},
    {0xEA,
     2,
     {".#####..", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", ".##.##..",
      ".##.##..", ".##.##..", "###.###."}},
    {0xEB,
     2,
     {"..####..", ".##.....", "..##....", ".#####..", "##...##.", "##...##.", "##...##.",
      "##...##.", "##...##.", ".#####.."}},
    {0xED,
     3,
     {"...#....", "...#....", ".#####..", "##.#.##.", "##.#.##.", "##.#.##.", "##.#.##.",
      ".#####..", "...#....", "...#....", "...#...."}},
    {0xEE, 5, {".#####..", "##......", "##......", "#####...", "##......", "##......", ".#####.."}},
    // Infinity and intersection.
    {0xEC, 6, {".##.##..", "#..#..#.", "#..#..#.", ".##.##.."}},
    {0xEF,
     4,
     {"..###...", ".##.##..", "##...##.", "##...##.", "##...##.", "##...##.", "##...##.",
      "##...##."}},
    // The integral's top and bottom, whose stems run on from cell to cell.
    {0xF4,
     2,
     {"....###.", "...##.##", "...##...", "...##...", "...##...", "...##...", "...##...",
      "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##..."}},
    {0xF5,
     0,
     {"...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...",
      "...##...", "...##...", "...##...", "##.##...", ".###...."}},
    // Superscript n.
    {0xFC, 2, {"#.##....", "##..#...", "#...#...", "#...#...", "#...#..."}},
};

Glyph Exact(const ExactSymbol& symbol) {
    Glyph glyph{};
    for (int r = 0; symbol.topLine + r < pc::kTextGlyphHeight; ++r)
        for (std::size_t x = 0; x < symbol.rows[r].size(); ++x)
            if (symbol.rows[r][x] == '#') glyph[symbol.topLine + r] |= kLeftDot >> x;
    return glyph;
}

// The inverse bullet and the inverse ring: the whole cell lit but for a dot or the ring.
constexpr std::uint8_t kInverseBullet = 0x08;
constexpr std::uint8_t kInverseRing = 0x0A;
constexpr std::uint8_t kRing = 0x09;
constexpr int kInverseBulletFirstLine = 6;
constexpr int kInverseBulletEndLine = 10;
constexpr std::uint8_t kInverseBulletDots = 0xC3;

// A letter with a mark above it: the base glyph of ASCII and the mark's rows, drawn so
// that they end just above where the base starts.
enum class Mark { kAcute, kGrave, kCircumflex, kDiaeresis, kRing, kTilde, kCedilla };

struct MarkedLetter {
    std::uint8_t code;
    char base;
    Mark mark;
};
constexpr MarkedLetter kMarkedLetters[] = {
    {0x80, 'C', Mark::kCedilla},    {0x81, 'u', Mark::kDiaeresis}, {0x82, 'e', Mark::kAcute},
    {0x83, 'a', Mark::kCircumflex}, {0x84, 'a', Mark::kDiaeresis}, {0x85, 'a', Mark::kGrave},
    {0x86, 'a', Mark::kRing},       {0x87, 'c', Mark::kCedilla},   {0x88, 'e', Mark::kCircumflex},
    {0x89, 'e', Mark::kDiaeresis},  {0x8A, 'e', Mark::kGrave},     {0x8B, 'i', Mark::kDiaeresis},
    {0x8C, 'i', Mark::kCircumflex}, {0x8D, 'i', Mark::kGrave},     {0x8E, 'A', Mark::kDiaeresis},
    {0x8F, 'A', Mark::kRing},       {0x90, 'E', Mark::kAcute},     {0x93, 'o', Mark::kCircumflex},
    {0x94, 'o', Mark::kDiaeresis},  {0x95, 'o', Mark::kGrave},     {0x96, 'u', Mark::kCircumflex},
    {0x97, 'u', Mark::kGrave},      {0x98, 'y', Mark::kDiaeresis}, {0x99, 'O', Mark::kDiaeresis},
    {0x9A, 'U', Mark::kDiaeresis},  {0xA0, 'a', Mark::kAcute},     {0xA1, 'i', Mark::kAcute},
    {0xA2, 'o', Mark::kAcute},      {0xA3, 'u', Mark::kAcute},     {0xA4, 'n', Mark::kTilde},
    {0xA5, 'N', Mark::kTilde},
};

constexpr int kMarkRows = 2;
std::array<std::string_view, kMarkRows> MarkRows(Mark mark) {
    switch (mark) {
        case Mark::kAcute:
            return {"...#", "..#"};
        case Mark::kGrave:
            return {".#", "..#"};
        case Mark::kCircumflex:
            return {"..#", ".#.#"};
        case Mark::kDiaeresis:
            return {"", ".#..#"};
        case Mark::kRing:  // closed on top, where the circumflex is a point
            return {".###", ".#.#"};
        case Mark::kTilde:
            return {".##.#", "#.##"};
        case Mark::kCedilla:
            return {"..#", ".#"};
    }
    return {};
}

// The table has to be in code order from the space on: 'A' is entry 65 - 32 = 33. There is no
// range check, so code must lie between ' ' and '~'.
const AsciiGlyph& Ascii(char code) {
    return kAsciiGlyphRows[static_cast<unsigned char>(code) - ' '];
}

constexpr int kDotOfI = 1;                // the row of i's dot, which gives way to a mark
constexpr int kRowLeftOutOfCapitals = 4;  // capitals under a mark are a row shorter
constexpr int kCapitalMarkLine = 0;
constexpr int kSmallMarkLine = kTopLine + 1;
constexpr int kCedillaLine = kTopLine + 10;  // under the baseline

// Changes a copy of the base's rows, so the plain letter in the table keeps its shape.
Glyph Marked(const MarkedLetter& letter) {
    Rows rows = Ascii(letter.base).rows;
    const bool capital = letter.base < 'a';
    if (letter.base == 'i') rows[kDotOfI] = "";
    if (capital && letter.mark != Mark::kCedilla) {
        // One row lower with a middle row left out: the same baseline, room above.
        Rows lowered{};
        // Rows 0 to 3 move to 1 to 4, row 4 is dropped, and rows 5 to 12 keep their place because
        // r and to are equal again from there on.
        for (int r = 0, to = 1; r < kDrawnRows && to < kDrawnRows; ++r)
            if (r != kRowLeftOutOfCapitals) lowered[to++] = rows[r];
        rows = lowered;
    }
    Glyph glyph = Drawn(rows);
    // The cedilla is tested first because it goes on the same line under capitals and small
    // letters.
    const int markLine = letter.mark == Mark::kCedilla ? kCedillaLine
                         : capital                     ? kCapitalMarkLine
                                                       : kSmallMarkLine;
    const auto mark = MarkRows(letter.mark);
    // OR adds the mark to whatever dots the letter has on that line, where an assignment would
    // wipe them. The lowest line reached is 13, inside the cell.
    for (int r = 0; r < kMarkRows; ++r) glyph[markLine + r] |= DrawnRow(mark[r]);
    return glyph;
}

// Upside down, for the Spanish marks.
constexpr std::uint8_t kInvertedQuestionMark = 0xA8;
constexpr std::uint8_t kInvertedExclamationMark = 0xAD;
Glyph Inverted(char code) {
    Glyph upright = Drawn(Ascii(code).rows);
    Glyph glyph{};
    constexpr int kCapitalRows = 10;
    for (int r = 0; r < kCapitalRows; ++r)
        glyph[kTopLine + r] = upright[kTopLine + kCapitalRows - 1 - r];
    return glyph;
}

// The box characters 0xB3 to 0xDA: for each the lines going up, down, left and right
// from the middle, none (0), single (1) or double (2).
struct BoxLines {
    int up, down, left, right;
};
constexpr std::uint8_t kFirstBox = 0xB3;
// The place in the list gives the code: entry 17, {0, 0, 1, 1}, is 0xB3 + 17 = 0xC4, the plain
// horizontal line. An entry put in the middle would shift the codes of all that follow.
constexpr BoxLines kBoxes[] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0},
    {2, 2, 2, 0}, {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1},
    {1, 1, 1, 1}, {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1},
    {0, 1, 2, 2}, {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},
};

// Single lines run through column 3 and line 8; double ones through columns 2 and 5 and
// lines 6 and 10.
constexpr int kSingleColumn = 3;
constexpr std::array<int, 2> kDoubleColumns = {2, 5};
constexpr int kSingleLine = 8;
constexpr std::array<int, 2> kDoubleLines = {6, 10};

// Gives the columns or lines that an arm of this kind occupies. Kind 0 gives none, so the loops in
// Box skip that direction without a test.
std::vector<int> Offsets(int kind, int single, std::array<int, 2> both) {
    if (kind == 1) return {single};
    if (kind == 2) return {both[0], both[1]};
    return {};
}

Glyph Box(const BoxLines& box) {
    Glyph glyph{};
    auto set = [&](int x, int y) { glyph[y] |= kLeftDot >> x; };
    const std::vector<int> across =
        Offsets(std::max(box.left, box.right), kSingleLine, kDoubleLines);
    const std::vector<int> along =
        Offsets(std::max(box.up, box.down), kSingleColumn, kDoubleColumns);
    // A vertical line reaches the farthest horizontal one, and the other way round.
    const int top = across.empty() ? kSingleLine : across.front();
    const int bottom = across.empty() ? kSingleLine : across.back();
    const int leftmost = along.empty() ? kSingleColumn : along.front();
    const int rightmost = along.empty() ? kSingleColumn : along.back();
    for (int x : Offsets(box.up, kSingleColumn, kDoubleColumns))
        for (int y = 0; y <= bottom; ++y) set(x, y);
    for (int x : Offsets(box.down, kSingleColumn, kDoubleColumns))
        for (int y = top; y < pc::kTextGlyphHeight; ++y) set(x, y);
    for (int y : Offsets(box.left, kSingleLine, kDoubleLines))
        for (int x = 0; x <= rightmost; ++x) set(x, y);
    for (int y : Offsets(box.right, kSingleLine, kDoubleLines))
        for (int x = leftmost; x < pc::kTextGlyphWidth; ++x) set(x, y);
    return glyph;
}

// Light, medium and dark shade: two rows of dots repeated.
constexpr std::uint8_t kFirstShade = 0xB0;
constexpr std::array<std::array<std::uint8_t, 2>, 3> kShades = {{
    {0x22, 0x88},
    {0x55, 0xAA},
    {0x77, 0xDD},
}};

constexpr std::uint8_t kFullBlock = 0xDB;
constexpr std::uint8_t kLowerHalf = 0xDC;
constexpr std::uint8_t kLeftHalf = 0xDD;
constexpr std::uint8_t kRightHalf = 0xDE;
constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kLeftHalfDots = 0xF0;
constexpr std::uint8_t kRightHalfDots = 0x0F;
constexpr int kHalfLines = pc::kTextGlyphHeight / 2;

// endLine is one past the last filled line, so the halves 0 to 8 and 8 to 16 neither overlap nor
// leave a gap.
Glyph Filled(int firstLine, int endLine, std::uint8_t dots) {
    Glyph glyph{};
    std::fill(glyph.begin() + firstLine, glyph.begin() + endLine, dots);
    return glyph;
}

}  // namespace

std::vector<std::uint8_t> TextFont() {
    std::array<Glyph, pc::kTextGlyphCount> glyphs{};
    for (const AsciiGlyph& ascii : kAsciiGlyphRows)
        glyphs[static_cast<unsigned char>(ascii.code)] = Drawn(ascii.rows);
    for (const DrawnSymbol& symbol : kSymbols) glyphs[symbol.code] = Drawn(symbol.rows);
    for (const ExactSymbol& symbol : kExactSymbols) glyphs[symbol.code] = Exact(symbol);
    glyphs[kInverseBullet] = Filled(0, pc::kTextGlyphHeight, kAllDots);
    std::fill(glyphs[kInverseBullet].begin() + kInverseBulletFirstLine,
              glyphs[kInverseBullet].begin() + kInverseBulletEndLine, kInverseBulletDots);
    for (int line = 0; line < pc::kTextGlyphHeight; ++line)
        glyphs[kInverseRing][line] = static_cast<std::uint8_t>(~glyphs[kRing][line]);
    for (const MarkedLetter& letter : kMarkedLetters) glyphs[letter.code] = Marked(letter);
    glyphs[kInvertedQuestionMark] = Inverted('?');
    glyphs[kInvertedExclamationMark] = Inverted('!');
    for (std::size_t i = 0; i < std::size(kBoxes); ++i) glyphs[kFirstBox + i] = Box(kBoxes[i]);
    for (std::size_t i = 0; i < kShades.size(); ++i)
        for (int line = 0; line < pc::kTextGlyphHeight; ++line)
            glyphs[kFirstShade + i][line] = kShades[i][line % 2];
    glyphs[kFullBlock] = Filled(0, pc::kTextGlyphHeight, kAllDots);
    glyphs[kLowerHalf] = Filled(kHalfLines, pc::kTextGlyphHeight, kAllDots);
    glyphs[kLeftHalf] = Filled(0, pc::kTextGlyphHeight, kLeftHalfDots);
    glyphs[kRightHalf] = Filled(0, pc::kTextGlyphHeight, kRightHalfDots);
    glyphs[kUpperHalf] = Filled(0, kHalfLines, kAllDots);

    std::vector<std::uint8_t> font;
    font.reserve(pc::kTextFontBytes);
    for (const Glyph& glyph : glyphs) font.insert(font.end(), glyph.begin(), glyph.end());
    return font;
}

void WriteTextFont(const std::filesystem::path& file) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const std::vector<std::uint8_t> font = TextFont();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()),
              static_cast<std::streamsize>(font.size()));
    // A stream that failed to open ignores the write and stays failed, so this test catches a
    // failed open too.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace tovel::art
