// kzo-mupt.005, the opening title: the group's logo in chrome between two copper bars,
// over a starry night that runs into a glowing grid floor, and the anniversary below.
// Colour 0 is the night's darkest blue, which the block wipe leaves behind.
#include <cmath>

#include "dither.h"
#include "exact_math.h"
#include "lettering.h"
#include "logo.h"
#include "pictures.h"

namespace tovel::art {
namespace {

// Separate entry ranges, so that no ramp overwrites another: sky 0 to 23, copper 32 to 47, grid 48
// to 55, chrome 64 to 95, stars 100 to 103, gold 110 to 121.
constexpr int kSkyFirst = 0, kSkyCount = 24;  // 0 is the top of the sky
constexpr int kCopperBlue = 32, kCopperRed = 40, kCopperCount = 8;
constexpr int kGridFirst = 48, kGridCount = 8;
constexpr int kChromeSky = 64, kChromeSkyCount = 16;
constexpr int kChromeGround = 80, kChromeGroundCount = 16;
constexpr std::uint8_t kOutline = 96, kShadow = 97;
constexpr int kStarFirst = 100, kStarCount = 4;
constexpr int kGoldFirst = 110, kGoldCount = 12;
constexpr std::uint8_t kGoldRim = 122;

constexpr int kHorizon = 150;

// Shared by the title and its icon, so the drawing helpers can use the same entries in both.
void SetColors(Picture& p) {
    SetRamp(p, kSkyFirst, kSkyCount, {{0, 0, 8}, {6, 2, 20}, {20, 4, 30}, {40, 8, 32}});
    SetRamp(p, kCopperBlue, kCopperCount, {{0, 4, 16}, {8, 28, 48}, {44, 60, 63}});
    SetRamp(p, kCopperRed, kCopperCount, {{16, 0, 8}, {48, 16, 8}, {63, 56, 36}});
    SetRamp(p, kGridFirst, kGridCount, {{20, 0, 24}, {52, 8, 48}, {63, 40, 60}});
    SetRamp(p, kChromeSky, kChromeSkyCount, {{8, 20, 48}, {28, 44, 63}, {60, 63, 63}});
    SetRamp(p, kChromeGround, kChromeGroundCount,
            {{16, 8, 4}, {44, 28, 8}, {63, 52, 24}, {63, 63, 48}});
    p.palette[kOutline] = {0, 0, 4};
    p.palette[kShadow] = {2, 0, 10};
    SetRamp(p, kStarFirst, kStarCount, {{16, 16, 28}, {63, 63, 63}});
    SetRamp(p, kGoldFirst, kGoldCount, {{40, 16, 0}, {63, 48, 8}, {63, 63, 40}});
    p.palette[kGoldRim] = {12, 0, 12};
}

// Sets every pixel, so it has to run before anything else is drawn. Below the horizon the glow
// fades linearly, from 1.0 in row 150 to 0.5 in row 180.
void DrawSky(Picture& p) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The glow is strongest at the horizon and fades up into the night.
            const double t = y < kHorizon ? QuarterPower(static_cast<double>(y) / kHorizon, 9)
                                          : 1.0 - (y - kHorizon) / 60.0;
            p.Set(x, y, DitherRamp(kSkyFirst, kSkyCount, t, x, y));
        }
    // Stars stop 30 rows above the horizon, clear of the brightest glow.
    for (int y = 0; y < kHorizon - 30; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // One hash decides both whether there is a star and how bright it is: below 0.001
            // gives entry 103, below 0.003 gives 102, and the rest up to 0.006 give 101, so bright
            // stars are the rarest.
            const double h = Hash(x, y, 5);
            if (h < 0.006)
                p.Set(x, y,
                      static_cast<std::uint8_t>(kStarFirst + (h < 0.001   ? 3
                                                              : h < 0.003 ? 2
                                                                          : 1)));
        }
}

void DrawGrid(Picture& p) {
    const double vanishX = kWidth / 2.0;
    // Cross lines crowd towards the horizon; rails run to the vanishing point.
    for (int k = 1; k < 14; ++k) {
        // The square term widens the gaps: k = 1, 2, 3 give rows 152, 154 and 157, and k = 10
        // gives 197. Rows only increase with k, so the first one past the bottom ends the loop.
        const int y = kHorizon + static_cast<int>(std::lround(0.32 * k * k + 1.5 * k));
        if (y >= kHeight) break;
        const double near = static_cast<double>(y - kHorizon) / (kHeight - kHorizon);
        for (int x = 0; x < kWidth; ++x)
            p.Set(x, y, DitherRamp(kGridFirst, kGridCount, near, x, y));
    }
    for (int rail = -12; rail <= 12; ++rail) {
        for (int y = kHorizon; y < kHeight; ++y) {
            const double near = static_cast<double>(y - kHorizon) / (kHeight - kHorizon);
            // Neighbouring rails are 4 columns apart at the horizon, where near is 0, and 26 apart
            // at near = 0.5. The outermost are then 312 columns from the middle.
            const int x = static_cast<int>(std::lround(vanishX + rail * 4.0 * (1 + near * 11)));
            p.Set(x, y, DitherRamp(kGridFirst, kGridCount, near, x, y));
        }
    }
    // Drawn after the rails so that the line covers their upper ends unbroken.
    for (int x = 0; x < kWidth; ++x) p.Set(x, kHorizon, kGridFirst + kGridCount - 1);
}

void DrawCopperBar(Picture& p, int centre, int halfHeight, int first) {
    for (int y = centre - halfHeight; y <= centre + halfHeight; ++y) {
        // Dividing by halfHeight + 1 keeps the edge rows above level 0: with a half height of 5
        // they get 1/6, and the centre row gets 1.
        const double t = 1.0 - std::abs(y - centre) / static_cast<double>(halfHeight + 1);
        for (int x = 0; x < kWidth; ++x) p.Set(x, y, DitherRamp(first, kCopperCount, t, x, y));
    }
}

// Gold lettering with a dark rim and its shadow.
void PaintGold(Picture& p, const Mask& letters, int x, int y) {
    // Three layers from back to front: the grown letters one pixel down and right as the shadow,
    // the same shape in place as the rim, then the gold. Another order would bury the letters.
    Paint(p, letters.Grown(1), kGoldRim, x + 1, y + 1);
    Paint(p, letters.Grown(1), kGoldRim, x, y);
    Paint(p, letters, VerticalRamp(kGoldFirst, kGoldCount, y, y + letters.height() - 1), x, y);
}

}  // namespace

// Sky and floor come first as the backdrop, then the bars, and the lettering last so that nothing
// crosses it.
Picture DrawTitle() {
    Picture p;
    SetColors(p);
    DrawSky(p);
    DrawGrid(p);
    // The bars mirror each other about row 70, where the logo is centred: 26 pairs with 114, and
    // 36 with 104. Moving the logo means moving all four.
    DrawCopperBar(p, 26, 5, kCopperBlue);
    DrawCopperBar(p, 36, 2, kCopperRed);
    DrawCopperBar(p, 104, 2, kCopperRed);
    DrawCopperBar(p, 114, 5, kCopperBlue);

    const Mask letters = LogoText("TOVEL", 1, 3);
    const Bounds b = BoundsOf(letters);
    const int x = (kWidth - letters.width()) / 2, y = 70 - letters.height() / 2;
    const LogoStyle style{
        .grow = 3, .outlineRadius = 2, .outline = kOutline, .shadowOffset = 5, .shadow = kShadow};
    // The fill's rows are picture rows, widened by 3 at both ends to match style.grow, so the
    // chrome spans the thickened letters.
    DrawLogo(p, letters, x, y, style,
             ChromeFill(y + b.top - 3, y + b.bottom + 3, kChromeSky, kChromeSkyCount, kChromeGround,
                        kChromeGroundCount));

    const Mask line = BlockText("ONE YEAR ANNIVERSARY", 2);
    const int lx = (kWidth - line.width()) / 2, ly = 128;
    PaintGold(p, line, lx, ly);
    return p;
}

// A smaller version of the title that draws its scene in the top-left kSize by kSize square; the
// backdrop sets no pixel outside it.
Picture DrawTitleIcon() {
    constexpr int kSize = kIconArtSize, kIconHorizon = 96, kGlowBelow = 40, kStarsAbove = 20;
    constexpr int kCopperCentre = 42, kOneTop = 6, kNameMargin = 8;
    Picture p;
    SetColors(p);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The cast keeps the division from being done in integers, which would give 0 in all
            // rows above the horizon.
            const double t = y < kIconHorizon
                                 ? QuarterPower(static_cast<double>(y) / kIconHorizon, 9)
                                 : 1.0 - static_cast<double>(y - kIconHorizon) / kGlowBelow;
            p.Set(x, y, DitherRamp(kSkyFirst, kSkyCount, t, x, y));
            if (y < kIconHorizon - kStarsAbove && Hash(x, y, 5) < 0.01) p.Set(x, y, kStarFirst + 2);
        }
    // The floor's rails run to the middle of the horizon.
    for (int rail = -6; rail <= 6; ++rail)
        for (int y = kIconHorizon; y < kSize; ++y) {
            const double near = static_cast<double>(y - kIconHorizon) / (kSize - kIconHorizon);
            // Rails start 3 columns apart and spread towards 21 at the bottom, a gentler fan than
            // the title's to suit the small square.
            const int x = static_cast<int>(std::lround(kSize / 2.0 + rail * 3.0 * (1 + near * 6)));
            p.Set(x, y, DitherRamp(kGridFirst, kGridCount, near, x, y));
        }
    for (int x = 0; x < kSize; ++x) p.Set(x, kIconHorizon, kGridFirst + kGridCount - 1);
    DrawCopperBar(p, kCopperCentre, 2, kCopperBlue);

    // The anniversary's "1" in the logo's chrome, the group's name in its gold below.
    const Mask one = LogoText("1", 3, 2);
    const Bounds b = BoundsOf(one);
    // Centres the set pixels, not the mask. Bounds are inclusive, hence the + 1: for columns 10 to
    // 29 in a square 100 wide, x is 30 and the digit covers 40 to 59, with 40 free on both sides.
    const int x = (kSize - (b.left + b.right + 1)) / 2, y = kOneTop - b.top;
    DrawLogo(
        p, one, x, y,
        {.grow = 2, .outlineRadius = 2, .outline = kOutline, .shadowOffset = 3, .shadow = kShadow},
        ChromeFill(y + b.top - 2, y + b.bottom + 2, kChromeSky, kChromeSkyCount, kChromeGround,
                   kChromeGroundCount));
    const Mask name = BlockText("TOVEL", 2);
    // Leaves kNameMargin rows between the name's mask and the bottom edge.
    PaintGold(p, name, (kSize - name.width()) / 2, kSize - name.height() - kNameMargin);
    return p;
}

}  // namespace tovel::art
