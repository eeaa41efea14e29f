// kzo-mupt.004, the birthday: a cake with one striped candle whose flame lights the dark
// room, a big golden "1 YEAR" beside it and "HAPPY BIRTHDAY" on the tablecloth. The room's
// darkness is colour 0, on which the interlaced reveal builds the picture up.
#include <cmath>

#include "dither.h"
#include "exact_math.h"
#include "lettering.h"
#include "logo.h"
#include "pictures.h"

namespace tovel::art {
namespace {

// The entry ranges must stay apart, since two that overlapped would overwrite each other's colours
// in SetColors. They are packed tightly at the start: glow 0 to 15, cloth 16 to 23, plate 24 to
// 31, so raising a count means moving what follows.
constexpr int kGlowFirst = 0, kGlowCount = 16;  // 0 is the unlit room
constexpr int kClothFirst = 16, kClothCount = 8;
constexpr int kPlateFirst = 24, kPlateCount = 8;
constexpr int kSpongeFirst = 32, kSpongeCount = 12;
constexpr int kIcingFirst = 44, kIcingCount = 12;
constexpr int kWaxWhite = 56, kWaxRed = 60, kWaxCount = 4;
constexpr int kFlameFirst = 64, kFlameCount = 8;
constexpr int kGoldFirst = 72, kGoldCount = 8, kGoldDeep = 80, kGoldDeepCount = 8;
constexpr std::uint8_t kOutline = 88, kShadow = 89, kWick = 90;
constexpr int kSprinkleFirst = 91, kSprinkleCount = 4;
constexpr int kTextFirst = 96, kTextCount = 6;
constexpr std::uint8_t kTextRim = 102;
constexpr int kSparkFirst = 104, kSparkCount = 4;

// The cake's top is an ellipse over rows 93 to 127 and its foot reaches row 161, below kTableTop,
// so it stands on the cloth instead of floating at its edge.
constexpr double kCakeX = 208, kCakeTop = 110, kCakeBottom = 144, kCakeRx = 78, kCakeRy = 17;
constexpr double kFlameX = kCakeX, kFlameY = 40;
constexpr int kTableTop = 138;

// Components are on a 0 to 63 scale, because EncodePcx shifts them up by kPcxPaletteShift when it
// writes the palette.
void SetColors(Picture& p) {
    SetRamp(p, kGlowFirst, kGlowCount, {{3, 0, 9}, {12, 4, 14}, {30, 14, 12}, {48, 28, 12}});
    SetRamp(p, kClothFirst, kClothCount, {{14, 0, 4}, {40, 4, 10}, {56, 16, 20}});
    SetRamp(p, kPlateFirst, kPlateCount, {{16, 16, 24}, {40, 40, 48}, {60, 60, 63}});
    SetRamp(p, kSpongeFirst, kSpongeCount, {{14, 6, 2}, {36, 20, 8}, {56, 38, 18}});
    SetRamp(p, kIcingFirst, kIcingCount, {{30, 8, 24}, {56, 24, 42}, {63, 52, 60}});
    SetRamp(p, kWaxWhite, kWaxCount, {{36, 34, 40}, {63, 62, 58}});
    SetRamp(p, kWaxRed, kWaxCount, {{28, 2, 8}, {60, 14, 20}});
    SetRamp(p, kFlameFirst, kFlameCount, {{52, 14, 0}, {63, 40, 4}, {63, 60, 28}, {63, 63, 60}});
    SetRamp(p, kGoldFirst, kGoldCount, {{63, 63, 48}, {63, 52, 16}});
    SetRamp(p, kGoldDeep, kGoldDeepCount, {{40, 20, 2}, {56, 36, 8}, {63, 56, 24}});
    p.palette[kOutline] = {8, 2, 6};
    p.palette[kShadow] = {1, 0, 4};
    p.palette[kWick] = {6, 4, 4};
    p.palette[kSprinkleFirst] = {20, 50, 63};
    p.palette[kSprinkleFirst + 1] = {63, 63, 20};
    p.palette[kSprinkleFirst + 2] = {30, 63, 30};
    p.palette[kSprinkleFirst + 3] = {63, 30, 10};
    SetRamp(p, kTextFirst, kTextCount, {{63, 63, 56}, {63, 40, 40}});
    p.palette[kTextRim] = {20, 0, 8};
    SetRamp(p, kSparkFirst, kSparkCount, {{24, 20, 40}, {63, 63, 63}});
}

void DrawRoom(Picture& p) {
    for (int y = 0; y < kTableTop; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The factor 0.9 stretches the glow sideways: it ends 150 rows above or below the
            // flame but about 167 columns beside it. Pixels with r of 1 or more are not set and
            // keep what a new Picture holds.
            const double r = Distance((x - kFlameX) * 0.9, y - kFlameY) / 150.0;
            if (r < 1.0)
                p.Set(x, y, DitherRamp(kGlowFirst, kGlowCount, QuarterPower(1.0 - r, 7), x, y));
        }
    for (int y = kTableTop; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Light is 1.0 at the table's edge under the flame and falls off sideways and
            // downwards. At x = 0, y = 180 it is 0.2 - 0.3 = -0.1 with no fold, so the level
            // handed to DitherRamp can be negative.
            const double light =
                1.0 - std::min(1.0, std::abs(x - kFlameX) / 260.0) - (y - kTableTop) / 140.0;
            // Folds of the cloth catch the light in soft vertical waves.
            const double fold = 0.12 * Sin(x * 0.11 + Sin(x * 0.031) * 2.0);
            p.Set(x, y, DitherRamp(kClothFirst, kClothCount, light + fold, x, y));
        }
    const int sparks[][2] = {{16, 14},  {120, 22},  {300, 30}, {270, 100},
                             {132, 66}, {296, 140}, {100, 110}};
    // A spark is a cross with arms of three pixels: entry 107 in the middle, fading to 104 at the
    // tips.
    for (const auto& s : sparks) {
        const int x = s[0], y = s[1];
        for (int d = -3; d <= 3; ++d) {
            const int level = kSparkFirst + kSparkCount - 1 - std::abs(d);
            p.Set(x + d, y, static_cast<std::uint8_t>(level));
            p.Set(x, y + d, static_cast<std::uint8_t>(level));
        }
    }
}

// How far the icing hangs over the side at column x: a rim and drips every 13 pixels.
double IcingDrip(int x) {
    constexpr int kSpacing = 13;
    double drip = 3;
    // Drip i is centred on column 13 * i + 6, and its length is hashed from i alone so that its
    // columns agree on it. The square root rounds the end. With a hash of 0.5, column 214 gets 3 +
    // 10 * 0.99, about 12.9, while column 218 lies between two drips and keeps the rim of 3.
    for (int i = x / kSpacing - 1; i <= x / kSpacing + 1; ++i) {
        const double centre = i * kSpacing + 6, halfWidth = 4.5;
        const double length = 5 + 10 * Hash(i, 0, 11);
        const double d = (x + 0.5 - centre) / halfWidth;
        if (std::abs(d) < 1) drip = std::max(drip, 3 + length * std::sqrt(1 - d * d));
    }
    return drip;
}

// Light falls from the flame above, so the cake's sides are brightest left of the middle.
double CylinderLight(double x) {
    // The clamp keeps the square root's argument from going negative beyond the cake's edge. The
    // product below peaks near 1.04, so dividing by 1.1 holds the result to about 0.95; at both
    // edges it is 0.15.
    const double u = std::clamp((x - kCakeX) / kCakeRx, -1.0, 1.0);
    return 0.15 + 0.85 * std::sqrt(1.0 - u * u) * (1.0 - 0.3 * u) / 1.1;
}

// Painted from back to front: the plate, the side standing on it, the top that covers the side's
// straight upper edge, then the pearls over the foot.
void DrawCake(Picture& p) {
    Mask plate;
    plate.AddEllipse(kCakeX, kCakeBottom + 6, kCakeRx + 22, kCakeRy + 7);
    Paint(p, plate, [](int x, int y) {
        const double u = (x - kCakeX) / (kCakeRx + 22), v = (y - kCakeBottom - 6) / (kCakeRy + 7.0);
        return DitherRamp(kPlateFirst, kPlateCount, 0.9 - 0.5 * v - 0.3 * u * u, x, y);
    });
    Mask body;
    // AddRect includes its corners, hence the - 1: columns 130 to 285 are 156 wide, twice kCakeRx,
    // and match the ellipse below.
    body.AddRect(static_cast<int>(kCakeX - kCakeRx), static_cast<int>(kCakeTop),
                 static_cast<int>(kCakeX + kCakeRx) - 1, static_cast<int>(kCakeBottom));
    body.AddEllipse(kCakeX, kCakeBottom, kCakeRx, kCakeRy);
    Paint(p, body, [](int x, int y) {
        // Icing runs down the side in rounded drips of different lengths; sponge below.
        const double u = (x + 0.5 - kCakeX) / kCakeRx;
        // The front edge of the top ellipse at this column, from which the icing hangs. At x = 208
        // it is just under 127 and the drip is 3, so icing reaches row 129 and sponge starts at
        // 130.
        const double rim = kCakeTop + kCakeRy * std::sqrt(std::max(0.0, 1.0 - u * u));
        const double light = CylinderLight(x + 0.5);
        if (y < rim + IcingDrip(x)) return DitherRamp(kIcingFirst, kIcingCount, light * 0.85, x, y);
        return DitherRamp(kSpongeFirst, kSpongeCount, light * 0.95, x, y);
    });
    Mask top;
    top.AddEllipse(kCakeX, kCakeTop, kCakeRx, kCakeRy);
    Paint(p, top, [](int x, int y) {
        const double u = (x - kCakeX) / kCakeRx, v = (y - kCakeTop) / kCakeRy;
        // Both columns of a pair share one hash, and the parity test keeps a sprinkle one pixel
        // wide. The colour needs its own key, 13: the value from key 12 is below 0.05 here, and
        // times four it would pick the first colour each time.
        if (Hash(x / 2, y, 12) < 0.05 && x % 2 == 0)
            return static_cast<std::uint8_t>(kSprinkleFirst + Hash(x / 2, y, 13) * kSprinkleCount);
        return DitherRamp(kIcingFirst, kIcingCount, 1.0 - 0.25 * (u + 1.0) * 0.6 - 0.2 * v, x, y);
    });
    // A row of cream pearls along the foot of the cake.
    for (double u = -0.94; u <= 0.95; u += 0.078) {
        // Steps of 0.078 put the pearls about 6.1 columns apart, less than their width of 6.8, so
        // they touch. The loop ends before u reaches 1, which keeps the square root real.
        const double px = kCakeX + u * kCakeRx,
                     py = kCakeBottom + kCakeRy * std::sqrt(1 - u * u) - 2;
        Mask pearl;
        pearl.AddEllipse(px, py, 3.4, 3);
        Paint(p, pearl, [px, py](int x, int y) {
            const double r = Distance(x + 0.5 - (px - 1), y + 0.5 - (py - 1)) / 4.5;
            return DitherRamp(kIcingFirst, kIcingCount, 1.0 - r, x, y);
        });
    }
}

void DrawCandle(Picture& p) {
    constexpr int kLeft = 201, kRight = 215, kTop = 62, kBottom = 112;
    Mask wax;
    wax.AddRect(kLeft, kTop, kRight, kBottom);
    // The foot is rounded to sit on the cake's top. The + 1 finds the middle of an inclusive
    // range: columns 201 to 215 are centred on 208.5 with radius 7.5.
    wax.AddEllipse((kLeft + kRight + 1) / 2.0, kBottom, (kRight - kLeft + 1) / 2.0, 3);
    Paint(p, wax, [](int x, int y) {
        const double light = 1.0 - std::abs(x - (kLeft + 4.0)) / 14.0;
        // Slanted bands four columns wide. In row 112 columns 201 to 204 are red and 205 to 208
        // white; two rows higher the pattern has moved one column left, and eight rows higher the
        // colours have swapped.
        const bool red = ((x - kLeft) + (kBottom - y) / 2) / 4 % 2 == 0;
        return DitherRamp(red ? kWaxRed : kWaxWhite, kWaxCount, light, x, y);
    });
    Mask top;
    top.AddEllipse((kLeft + kRight + 1) / 2.0, kTop, (kRight - kLeft + 1) / 2.0, 2.5);
    Paint(p, top, static_cast<std::uint8_t>(kWaxWhite + kWaxCount - 1));
    Mask wick;
    // The wick runs up to row 50, inside the flame, which is painted afterwards and hides its
    // upper end.
    wick.AddLine({kFlameX, kTop}, {kFlameX + 0.5, kFlameY + 10}, 2);
    Paint(p, wick, kWick);

    Mask flame;
    flame.AddEllipse(kFlameX, kFlameY + 6, 7, 11);
    flame.AddPolygon({{kFlameX - 6.5, kFlameY + 2},
                      {kFlameX + 1.5, kFlameY - 22},
                      {kFlameX + 6.5, kFlameY + 2}});
    Paint(p, flame, [](int x, int y) {
        // The hottest point is at row 48, low in the flame. The 1.15 gives the core a level above
        // 1 before it cools outwards.
        const double r = Distance((x + 0.5 - kFlameX) / 7.0, (y + 0.5 - kFlameY - 8) / 16.0);
        return DitherRamp(kFlameFirst, kFlameCount, 1.15 - r, x, y);
    });
}

void DrawTexts(Picture& p) {
    Mask one;
    one.AddPolygon({{46, 18},
                    {76, 18},
                    {76, 106},
                    {90, 106},
                    {90, 124},
                    {30, 124},
                    {30, 106},
                    {46, 106},
                    {46, 48},
                    {24, 58},
                    {24, 40}});
    DrawLogo(
        p, one, 0, 0,
        {.grow = 0, .outlineRadius = 2, .outline = kOutline, .shadowOffset = 5, .shadow = kShadow},
        ChromeFill(18, 124, kGoldFirst, kGoldCount, kGoldDeep, kGoldDeepCount));

    const Mask year = LogoText("YEAR", 1, 2);
    const Bounds yb = BoundsOf(year);
    // Centres the set pixels on column 60, the middle of the big 1's base, with their top in row
    // 134. Bounds are used so that empty margins in the mask don't shift the word.
    const int yx = 60 - (yb.left + yb.right) / 2, yy = 134 - yb.top;
    DrawLogo(
        p, year, yx, yy,
        {.grow = 1, .outlineRadius = 2, .outline = kOutline, .shadowOffset = 3, .shadow = kShadow},
        ChromeFill(yy + yb.top, yy + yb.bottom, kGoldFirst, kGoldCount, kGoldDeep, kGoldDeepCount));

    const Mask wish = BlockText("HAPPY BIRTHDAY TOVEL!", 1, 2);
    const Mask big = wish.ScaledBy(2);
    const int wx = (kWidth - big.width()) / 2, wy = 184;
    // The grown copy goes first at the same offset, leaving a one-pixel rim once the letters cover
    // its middle.
    Paint(p, big.Grown(1), kTextRim, wx, wy);
    Paint(p, big, VerticalRamp(kTextFirst, kTextCount, wy, wy + big.height() - 1), wx, wy);
}

}  // namespace

// Later steps paint over earlier ones: the room lays the background, the candle must follow the
// cake it stands on, and the lettering goes on top.
Picture DrawBirthday() {
    Picture p;
    SetColors(p);
    DrawRoom(p);
    DrawCake(p);
    DrawCandle(p);
    DrawTexts(p);
    return p;
}

}  // namespace tovel::art
