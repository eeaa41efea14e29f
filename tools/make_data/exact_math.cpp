// Series and iterations for sine, cosine and powers, in plain IEEE arithmetic.
#include "exact_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovel::art {

double Sin(double x) {
    constexpr double kTwoPi = 2 * std::numbers::pi;
    x -= kTwoPi * std::nearbyint(x / kTwoPi);  // now in [-pi, pi]
    // The Taylor series to x^21 is within 1e-9 on [-pi, pi].
    const double x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 10; ++n) {
        term *= -x2 / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double Cos(double x) {
    return Sin(x + std::numbers::pi / 2);
}

double Distance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

double QuarterPower(double t, int quarters) {
    t = std::clamp(t, 0.0, 1.0);
    const double root = std::sqrt(std::sqrt(t));
    double result = 1.0;
    for (int i = 0; i < quarters; ++i) result *= root;
    return result;
}

}  // namespace tovel::art
