// Sine, cosine, distance and powers built from the four operations and the square root,
// which IEEE arithmetic rounds the same way everywhere: the pictures come out bit for bit
// the same on every machine, whatever its maths library does in the last place.
#pragma once

namespace tovel::art {

double Sin(double x);
double Cos(double x);
double Distance(double dx, double dy);
// t to the power quarters / 4, for t in [0, 1] and quarters >= 0.
double QuarterPower(double t, int quarters);

}  // namespace tovel::art
