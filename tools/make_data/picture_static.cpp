// kzo-mupt.001 and 002, the two pictures that flash in the window of the static scene:
// the group's name, and a party face beside a candle shaped like a "1". Only their
// top-left part is shown, in the scene's own colours: yellow shapes with black outlines,
// holes that let the static through, and a flame and shadows in colour 41, which flickers
// as one grey.
#include <cmath>
#include <numbers>

#include "exact_math.h"
#include "lettering.h"
#include "logo.h"
#include "pictures.h"

namespace tovel::art {
namespace {

constexpr std::uint8_t kFlash = kStaticLastFlicker;  // flickers, but is no noise colour

Picture StaticPicture() {
    Picture p;
    p.Fill(kStaticClear);
    p.palette[kStaticBlack] = {0, 0, 0};
    p.palette[kStaticYellow] = {kStaticYellowRed, kStaticYellowGreen, kStaticYellowBlue};
    for (int c = kStaticFirstFlicker; c <= kStaticLastFlicker; ++c) {
        const int grey = (c - kStaticFirstFlicker) * 3;
        p.palette[c] = {grey, grey, grey};
    }
    return p;
}

// Yellow letters with a black rim and a flickering shadow, centred on column cx.
void DrawYellowText(Picture& p, const Mask& letters, int cx, int top, int grow, int shadow) {
    const Bounds b = BoundsOf(letters);
    const int x = cx - (b.left + b.right) / 2, y = top - b.top;
    DrawLogo(p, letters, x, y,
             {.grow = grow,
              .outlineRadius = 2,
              .outline = kStaticBlack,
              .shadowOffset = shadow,
              .shadow = kFlash},
             [](int, int) { return kStaticYellow; });
}

}  // namespace

Picture DrawStaticLogo() {
    Picture p = StaticPicture();
    DrawYellowText(p, LogoText("TOVEL", 3, 1), kStaticAreaWidth / 2, 10, 2, 4);
    DrawYellowText(p, LogoText("1 YEAR", 1, 2), kStaticAreaWidth / 2, 70, 1, 3);
    // Interference: every fourth row of the letters is torn out, so the static runs through.
    for (int y = 0; y < kStaticAreaHeight; y += 4)
        for (int x = 0; x < kStaticAreaWidth; ++x)
            if (p.At(x, y) == kStaticYellow && (y / 4) % 3 == 1) p.Set(x, y, kStaticClear);
    return p;
}

Picture DrawStaticFace() {
    Picture p = StaticPicture();
    constexpr double kFaceX = 64, kFaceY = 72, kFaceR = 36;

    Mask hat;
    hat.AddPolygon(
        {{kFaceX - 27, kFaceY - 22}, {kFaceX + 6, kFaceY - 35}, {kFaceX - 24, kFaceY - 60}});
    Mask pompom;
    pompom.AddEllipse(kFaceX - 24, kFaceY - 62, 5, 5);
    Mask face;
    face.AddEllipse(kFaceX, kFaceY, kFaceR, kFaceR);
    Mask holes;
    holes.AddEllipse(kFaceX - 13, kFaceY - 9, 5.5, 8);
    holes.AddEllipse(kFaceX + 13, kFaceY - 9, 5.5, 8);
    for (double a = 0.15; a <= 0.85; a += 0.01) {
        const double t = a * std::numbers::pi;
        holes.AddEllipse(kFaceX + 22 * Cos(t), kFaceY + 5 + 16 * Sin(t), 3.2, 3.2);
    }

    Mask all = face;
    all.Add(hat);
    all.Add(pompom);
    Paint(p, all.Grown(2), kStaticBlack);
    Paint(p, face, kStaticYellow);
    Paint(p, hat, [](int x, int y) { return ((x + y) / 5) % 2 ? kStaticYellow : kStaticBlack; });
    Paint(p, pompom, kFlash);
    Paint(p, holes.Grown(2), kStaticBlack);
    Paint(p, holes, kStaticClear);

    // The candle: a "1" with a flickering flame and a wick, its wax striped with holes.
    Mask one;
    one.AddPolygon({{150, 36},
                    {170, 36},
                    {170, 96},
                    {180, 96},
                    {180, 106},
                    {138, 106},
                    {138, 96},
                    {150, 96},
                    {150, 56},
                    {136, 62},
                    {136, 50}});
    Mask flame;
    flame.AddEllipse(160, 20, 6, 9);
    flame.AddPolygon({{154, 18}, {161, 2}, {166, 18}});
    Mask wick;
    wick.AddRect(159, 28, 160, 35);
    Mask candle = one;
    candle.Add(flame);
    Paint(p, candle.Grown(2), kStaticBlack);
    Paint(p, one, kStaticYellow);
    Paint(p, flame, kFlash);
    Paint(p, wick, kStaticBlack);
    for (int y = 40; y < 96; ++y)
        for (int x = 152; x < 169; ++x)
            if ((x - y / 2 + 64) % 8 < 2) p.Set(x, y, kStaticClear);
    return p;
}

}  // namespace tovel::art
