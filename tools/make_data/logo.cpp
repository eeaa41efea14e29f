// Logo lettering: shadow, outline and a gradient fill.
#include "logo.h"

#include "dither.h"

namespace tovel::art {

// Draws lettering in layers, shadow, then outline, then fill, so that each later one covers the
// middle of what lies beneath. The returned mask is the filled shape alone, in picture
// coordinates. ChromeFill makes a fill for it from two separate ramps that meet halfway down.
Mask DrawLogo(Picture& picture, const Mask& letters, int x, int y, const LogoStyle& style,
              const Shader& fill) {
    // Growing does not enlarge a mask, so room is added around the letters first; the default
    // style gives 0 + 2 + 4 + 1 = 7 pixels a side.
    const int margin = style.grow + style.outlineRadius + style.shadowOffset + 1;
    Mask shape =
        letters.Placed(letters.width() + 2 * margin, letters.height() + 2 * margin, margin, margin);
    if (style.grow > 0) shape = shape.Grown(style.grow);
    const Mask rim = shape.Grown(style.outlineRadius);
    const int left = x - margin, top = y - margin;
    if (style.shadowOffset > 0)
        Paint(picture, rim, style.shadow, left + style.shadowOffset, top + style.shadowOffset);
    Paint(picture, rim, style.outline, left, top);
    Paint(picture, shape, fill, left, top);
    return shape.Placed(kWidth, kHeight, left, top);
}

Shader ChromeFill(int top, int bottom, int skyFirst, int skyCount, int groundFirst,
                  int groundCount) {
    // From top 20 to bottom 60 the middle is 40: row 30 is halfway through the sky ramp, and row
    // 40 starts the ground ramp.
    const int middle = (top + bottom) / 2;
    return [=](int px, int py) {
        if (py < middle)
            return DitherRamp(skyFirst, skyCount, static_cast<double>(py - top) / (middle - top),
                              px, py);
        return DitherRamp(groundFirst, groundCount,
                          static_cast<double>(py - middle) / (bottom - middle), px, py);
    };
}

}  // namespace tovel::art
