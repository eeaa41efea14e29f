// The 5x7 font's glyphs and the text and logo letters drawn from them.
#include "lettering.h"

#include "font.h"

namespace tovel::art {

namespace {

const GlyphRows* FindGlyph(char code) {
    for (const GlyphRows& glyph : kFont)
        if (glyph.code == code) return &glyph;
    return nullptr;
}

}  // namespace

Mask TextMask(std::string_view text, int spacing) {
    const int count = static_cast<int>(text.size());
    Mask mask(count == 0 ? 1 : count * (kLetteringGlyphWidth + spacing) - spacing,
              kLetteringGlyphHeight);
    for (int i = 0; i < count; ++i) {
        const GlyphRows* glyph = FindGlyph(text[i]);
        if (!glyph) continue;
        for (int y = 0; y < kLetteringGlyphHeight; ++y)
            for (int x = 0; x < kLetteringGlyphWidth; ++x)
                if (glyph->rows[y][x] == '#') mask.Set(i * (kLetteringGlyphWidth + spacing) + x, y);
    }
    return mask;
}

Mask BlockText(std::string_view text, int factor, int spacing) {
    return TextMask(text, spacing).ScaledBy(factor);
}

Mask LogoText(std::string_view text, int blockScale, int smoothPasses, int spacing) {
    // A one-pixel border keeps the smoothing from touching the edges.
    const Mask plain = TextMask(text, spacing);
    Mask mask = plain.Placed(plain.width() + 2, plain.height() + 2, 1, 1).ScaledBy(blockScale);
    for (int i = 0; i < smoothPasses; ++i) mask = mask.Scale2x();
    return mask;
}

}  // namespace tovel::art
