// Mode switching, the colour table, single pixels, boxes, whole pictures and the
// vertical-retrace wait, straight on the VGA.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace tovel {

void SetGraphicsMode();
void SetTextMode();

void ReadPalette(Palette palette);
void WritePalette(ConstPalette palette);
void SetColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void BlackPalette();

void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t color);
std::uint8_t GetPixel(std::uint16_t x, std::uint16_t y);
void FillBox(std::uint16_t x1, std::uint16_t y1, std::uint16_t x2, std::uint16_t y2,
             std::uint8_t color);
void ShowPicture(std::span<const std::uint8_t, pc::kScreenBytes> picture);

// Returns as a vertical retrace ends.
void WaitRetrace();

}  // namespace tovel
