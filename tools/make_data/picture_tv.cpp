// kzo-mupt.003, behind the scroller: an old television set in a dim room, showing a test
// card. Its screen is exactly the scroller's window, and the glowing rim round the screen
// uses entries 100 to 109, which turn into the text's red-to-violet ramp when the
// scroller starts: the set "switches on" for the text.
#include <cmath>

#include "dither.h"
#include "exact_math.h"
#include "lettering.h"
#include "pictures.h"

namespace tovel::art {
namespace {

// The order of these ranges matters as well as their being separate. The shadow in DrawRoom tells
// stripe from wall by comparing with kWallStripe, and the test card reaches a dimmed bar by adding
// kCardBarCount.
constexpr std::uint8_t kBlack = 0;  // also the empty screen the scroller clears to
constexpr int kWallFirst = 1, kWallCount = 12;
constexpr int kWallStripe = 13, kWallStripeCount = 12;
constexpr int kWoodFirst = 25, kWoodCount = 12;
constexpr int kBezelFirst = 37, kBezelCount = 8;
constexpr int kFloorFirst = 45, kFloorCount = 10;
constexpr int kMetalFirst = 55, kMetalCount = 8;
constexpr int kCardBars = 63, kCardBarCount = 8;  // and the same dimmed for scanlines
constexpr int kCardDim = kCardBars + kCardBarCount;
constexpr int kGreyFirst = 80, kGreyCount = 8;
constexpr std::uint8_t kLed = 90, kBadgeText = 91, kSlot = 92;

constexpr int kCabinetLeft = 6, kCabinetTop = 54, kCabinetRight = 313, kCabinetBottom = 170;
constexpr int kFloorTop = 178;
constexpr int kRimWidth = 4;

// The first seven are the card's upright bars; the eighth, nearly black, separates the colours in
// the strip below them.
constexpr Rgb kBarColors[kCardBarCount] = {{52, 52, 52}, {52, 52, 0}, {0, 52, 52}, {0, 52, 0},
                                           {52, 0, 52},  {52, 0, 0},  {0, 0, 52},  {6, 6, 10}};

void SetColors(Picture& p) {
    p.palette[kBlack] = {0, 0, 0};
    SetRamp(p, kWallFirst, kWallCount, {{2, 4, 8}, {8, 14, 20}, {16, 24, 28}});
    SetRamp(p, kWallStripe, kWallStripeCount, {{3, 6, 10}, {11, 18, 24}, {20, 30, 34}});
    SetRamp(p, kWoodFirst, kWoodCount, {{12, 5, 2}, {32, 16, 6}, {50, 30, 14}, {58, 42, 24}});
    SetRamp(p, kBezelFirst, kBezelCount, {{4, 4, 6}, {14, 14, 18}, {26, 26, 30}});
    SetRamp(p, kFloorFirst, kFloorCount, {{6, 3, 2}, {22, 12, 6}, {36, 22, 12}});
    SetRamp(p, kMetalFirst, kMetalCount, {{12, 12, 16}, {36, 36, 42}, {63, 63, 63}});
    for (int i = 0; i < kCardBarCount; ++i) {
        const Rgb c = kBarColors[i];
        p.palette[kCardBars + i] = c;
        // Three quarters in integers, multiplied before dividing: 52 becomes 39 and 10 becomes 7.
        // Dividing first would lose more.
        p.palette[kCardDim + i] = {c.r * 3 / 4, c.g * 3 / 4, c.b * 3 / 4};
    }
    SetRamp(p, kGreyFirst, kGreyCount, {{4, 4, 4}, {56, 56, 56}});
    p.palette[kLed] = {63, 10, 8};
    p.palette[kBadgeText] = {8, 6, 4};
    p.palette[kSlot] = {5, 2, 1};
    // The rim in steel blue until the scroller paints it red to violet.
    SetRamp(p, kScrollRampFirst, kScrollRampCount, {{30, 36, 50}, {14, 18, 30}});
}

void DrawRoom(Picture& p) {
    for (int y = 0; y < kFloorTop; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Lit from the set: brightest behind it, darker towards the corners.
            const double light = 1.0 - Distance((x - 160) / 220.0, (y - 100) / 150.0);
            const bool stripe = (x / 8) % 2 == 0;
            // A dot is two by two pixels in the middle of a stripe, repeated every 12 rows.
            const bool dot = stripe && (x % 8 == 3 || x % 8 == 4) && (y % 12 == 5 || y % 12 == 6);
            const int first = stripe ? kWallStripe : kWallFirst;
            // kWallCount serves both ramps, which works because kWallStripeCount is also 12; the
            // two must stay equal.
            p.Set(x, y, DitherRamp(first, kWallCount, light + (dot ? 0.18 : 0.0), x, y));
        }
    for (int y = kFloorTop; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int plank = (y - kFloorTop) / 5;
            // The fifth row of a plank is its lower seam. Upright joints are 97 columns apart and
            // shift with the plank: the first plank has them at 0, 97 and 194, the next at 44, 141
            // and 238.
            const bool seam = (y - kFloorTop) % 5 == 4 || (x + plank * 53) % 97 == 0;
            const double grain = 0.08 * Sin(x * 0.21 + plank * 1.7 + Sin(x * 0.05 + plank) * 3);
            const double light = 0.85 - (y - kFloorTop) / 40.0 - std::abs(x - 160) / 500.0 + grain;
            p.Set(x, y, seam ? kSlot : DitherRamp(kFloorFirst, kFloorCount, light, x, y));
        }
    // The set's shadow on the wall and the floor.
    Mask shadow;
    shadow.AddRoundedRect(kCabinetLeft + 8, kCabinetTop + 6, kCabinetRight + 5, kFloorTop + 4, 10);
    // Darkens what is already there by stepping four entries down its ramp, so wall and floor must
    // be painted first and their ramps must run from dark to light. The maximum stops at the
    // ramp's start: stripe entry 20 becomes 16, but 14 becomes 13 and not 10, a wall colour. Seams
    // stay as they are.
    Paint(p, shadow, [&p](int x, int y) {
        const std::uint8_t c = p.At(x, y);
        const bool wall = y < kFloorTop;
        const int first = wall ? (c >= kWallStripe ? kWallStripe : kWallFirst) : kFloorFirst;
        return static_cast<std::uint8_t>(c == kSlot ? c : std::max(first, c - 4));
    });
}

void DrawAntenna(Picture& p) {
    for (const Point tip : {Point{92, 8}, Point{236, 4}}) {
        Mask rod;
        rod.AddLine({160, 50}, tip, 2.2);
        Paint(p, rod, HorizontalRamp(kMetalFirst, kMetalCount, 60, 260));
        Mask ball;
        ball.AddEllipse(tip.x, tip.y, 3, 3);
        Paint(p, ball, static_cast<std::uint8_t>(kMetalFirst + kMetalCount - 1));
    }
    // Painted after the rods to hide where they meet. The cabinet comes later and covers the
    // base's lower part, from row 54 on.
    Mask base;
    base.AddEllipse(160, 54, 22, 9);
    Paint(p, base, VerticalRamp(kBezelFirst, kBezelCount, 56, 45));
}

void DrawCabinet(Picture& p) {
    Mask legs;
    legs.AddPolygon({{36, 168}, {54, 168}, {50, 184}, {42, 184}});
    legs.AddPolygon({{266, 168}, {284, 168}, {278, 184}, {270, 184}});
    // The start row lies below the end row, so the ramp runs upwards. The legs begin at row 168,
    // and the cabinet painted over them hides the joint down to row 170.
    Paint(p, legs, VerticalRamp(kBezelFirst, kBezelCount, 184, 168));
    Mask cabinet;
    cabinet.AddRoundedRect(kCabinetLeft, kCabinetTop, kCabinetRight, kCabinetBottom, 10);
    Paint(p, cabinet, [](int x, int y) {
        // Veneer with a light top edge and a shaded base.
        const double grain = 0.06 * Sin(y * 0.9 + Sin(x * 0.045) * 4 + Sin(x * 0.13));
        // Falls from 0.75 at the top to 0.25 at the base before the grain. The two edge tests
        // below can both apply: in the top right corner +0.3 and -0.3 cancel out.
        double light = 0.75 - 0.5 * (y - kCabinetTop) / (kCabinetBottom - kCabinetTop) + grain;
        if (y < kCabinetTop + 3 || x < kCabinetLeft + 3) light += 0.3;
        if (y > kCabinetBottom - 3 || x > kCabinetRight - 3) light -= 0.3;
        return DitherRamp(kWoodFirst, kWoodCount, light, x, y);
    });
    Mask bezel;
    bezel.AddRoundedRect(kScrollLeft - 10, kScrollTop - 11, kScrollRight + 9, kScrollBottom + 10,
                         8);
    Paint(p, bezel, [](int x, int y) {
        const double t = 1.0 - static_cast<double>(y - (kScrollTop - 11)) / 82.0 - (x - 15) / 900.0;
        return DitherRamp(kBezelFirst, kBezelCount, t, x, y);
    });
    Mask rim;
    // A filled rectangle, not a frame: DrawTestCard later covers the inside and leaves kRimWidth
    // pixels showing on all sides.
    rim.AddRect(kScrollLeft - kRimWidth, kScrollTop - kRimWidth, kScrollRight + kRimWidth,
                kScrollBottom + kRimWidth);
    Paint(p, rim,
          VerticalRamp(kScrollRampFirst, kScrollRampCount, kScrollTop - kRimWidth,
                       kScrollBottom + kRimWidth));
}

void DrawControls(Picture& p) {
    for (const int y : {90, 114}) {
        Mask knob;
        knob.AddEllipse(302, y, 6.5, 6.5);
        Paint(p, knob, [y](int px, int py) {
            // The bright spot is centred two pixels up and left of the knob's middle, which makes
            // the disc look domed.
            const double r = Distance(px + 0.5 - 300, py + 0.5 - (y - 2)) / 9.0;
            return DitherRamp(kMetalFirst, kMetalCount, 1.0 - r, px, py);
        });
        Mask mark;
        // The cast is needed because y is an int, and braces don't allow a narrowing conversion to
        // Point's double.
        mark.AddLine({302, static_cast<double>(y)}, {305, y - 5.0}, 1.5);
        Paint(p, mark, kBlack);
    }
    Mask led;
    led.AddEllipse(302, 136, 2.2, 2.2);
    Paint(p, led, kLed);
    // Speaker slots two columns wide with two columns of wood between them, from column 30 to 207.
    for (int x = 30; x < 210; x += 4)
        for (int y = 156; y <= 165; ++y) p.Set(x, y, kSlot), p.Set(x + 1, y, kSlot);
    Mask badge;
    badge.AddRoundedRect(226, 154, 284, 167, 3);
    Paint(p, badge, VerticalRamp(kMetalFirst, kMetalCount, 167, 154));
    Paint(p, TextMask("TOVEL"), kBadgeText, 241, 157);
}

void DrawTestCard(Picture& p) {
    constexpr int kBarsBottom = 118, kStripBottom = 126;
    const int width = kScrollRight - kScrollLeft + 1;
    for (int y = kScrollTop; y <= kScrollBottom; ++y)
        for (int x = kScrollLeft; x <= kScrollRight; ++x) {
            // Splits the width into bars 0 to 6. The offset is at most width - 1, so 7 is never
            // reached: with a width of 280, offset 39 is still bar 0, 40 is bar 1 and 279 is bar
            // 6.
            const int bar = (x - kScrollLeft) * 7 / width;
            bool scanline = y % 2 == 1;
            std::uint8_t c;
            if (y <= kBarsBottom) {
                c = static_cast<std::uint8_t>(kCardBars + bar);
            } else if (y <= kStripBottom) {
                // Odd bars turn nearly black, while even ones take the colours in reverse: bars 0,
                // 2, 4 and 6 show colours 6, 4, 2 and 0.
                c = static_cast<std::uint8_t>(kCardBars + (bar % 2 ? 7 : 6 - bar));
            } else {
                c = DitherRamp(kGreyFirst, kGreyCount, static_cast<double>(x - kScrollLeft) / width,
                               x, y);
                // The grey ramp has no dimmed copy behind it, so its rows must skip the offset
                // below.
                scanline = false;
            }
            // Odd rows switch to the dimmed copy of the same colour, for instance 63 to 71.
            if (scanline && c >= kCardBars && c < kCardDim)
                c = static_cast<std::uint8_t>(c + kCardBarCount);
            p.Set(x, y, c);
        }
    const Mask name = BlockText("TOVEL", 2);
    const int nx = (kScrollLeft + kScrollRight + 1 - name.width()) / 2, ny = 92;
    Mask box;
    // The box leaves 8 columns and 5 rows around the name. Corners are inclusive, which is why the
    // far side adds 7 and 4.
    box.AddRect(nx - 8, ny - 5, nx + name.width() + 7, ny + name.height() + 4);
    Paint(p, box, kBlack);
    Paint(p, name, static_cast<std::uint8_t>(kCardBars), nx, ny);
}

}  // namespace

// The order is that of depth: the room's shadow needs the wall, the cabinet covers the antenna's
// base and the legs' tops, and the controls and test card go on the finished cabinet.
Picture DrawTvSet() {
    Picture p;
    SetColors(p);
    DrawRoom(p);
    DrawAntenna(p);
    DrawCabinet(p);
    DrawControls(p);
    DrawTestCard(p);
    return p;
}

}  // namespace tovel::art
