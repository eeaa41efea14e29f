// A binary floating-point number with a 40-bit significand: a sign, an exponent and 39
// stored fraction bits below an implicit leading 1. The palette fades compute in it, and
// their frame values depend on its precision: every sum and quotient is rounded to the
// nearest such number, a halfway result going to the one of larger magnitude, and
// conversion to an integer truncates toward zero. The value is an integer significand
// times a power of two, rounded by integer arithmetic, so results are exact by
// construction and the same on every host.
#pragma once

#include <cstdint>

namespace tovel {

class Real40 {
  public:
    static constexpr int kSignificandBits = 40;

    constexpr Real40() = default;  // zero

    // Exact: every 32-bit integer fits in the significand.
    static Real40 FromInt(std::int32_t value);

    friend Real40 operator+(Real40 a, Real40 b);
    // Division by zero ends the program with run-time error 200.
    friend Real40 operator/(Real40 a, Real40 b);
    Real40& operator+=(Real40 other) { return *this = *this + other; }

    // Toward zero; the magnitude must be below 2^63.
    std::int64_t Truncate() const;

    // The value is significand * 2^exponent, with the significand's magnitude in
    // [2^39, 2^40), or both 0 for zero.
    std::int64_t significand() const { return significand_; }
    int exponent() const { return exponent_; }

    friend bool operator==(Real40, Real40) = default;

  private:
    constexpr Real40(std::int64_t significand, int exponent)
        : significand_(significand), exponent_(exponent) {}

    // The nearest Real40 to (negative ? -1 : 1) * magnitude * 2^exponent.
    static Real40 Rounded(bool negative, unsigned __int128 magnitude, int exponent);

    std::int64_t significand_ = 0;
    int exponent_ = 0;
};

}  // namespace tovel
