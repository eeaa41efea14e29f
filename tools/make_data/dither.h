// Gradients through palette ramps, ordered-dithered so that a ramp of a few entries
// still reads as a smooth blend, and a repeatable pixel hash for stars and grain.
#pragma once

#include <cstdint>

#include "mask.h"

namespace tovel::art {

// The 4x4 Bayer threshold of a pixel, in (0, 1).
double BayerThreshold(int x, int y);

// The entry of the ramp first..first+count-1 at position t (0 = first, 1 = last), dithered
// between the two nearest entries.
std::uint8_t DitherRamp(int first, int count, double t, int x, int y);

// Ramps from the first entry at row top (column left) to the last at row bottom (column
// right); top may lie below bottom for a ramp that runs upwards.
Shader VerticalRamp(int first, int count, int top, int bottom);
Shader HorizontalRamp(int first, int count, int left, int right);

// A repeatable pseudo-random value in [0, 1) for a pixel and a seed.
double Hash(int x, int y, int seed);

}  // namespace tovel::art
