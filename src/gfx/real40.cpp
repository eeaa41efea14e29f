// Real40's arithmetic: integer significands, rounded to 40 bits after every operation.
#include "gfx/real40.h"

#include <bit>
#include <utility>

#include "machine/pc.h"

namespace tovel {
namespace {

using Wide = unsigned __int128;

int BitWidth(Wide value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(value));
}

Wide Magnitude(std::int64_t value) {
    return value < 0 ? static_cast<Wide>(-static_cast<__int128>(value)) : static_cast<Wide>(value);
}

// An operand this many binary places below the other's last significand bit is less than
// a quarter of that bit: it cannot move the rounded sum, not even across a power of two.
constexpr int kNegligibleShift = Real40::kSignificandBits + 2;

// Significands lie in [2^39, 2^40), so the dividend shifted this far gives a whole
// quotient in (2^40, 2^42): always at least one bit beyond the 40 kept.
constexpr int kQuotientShift = Real40::kSignificandBits + 1;

}  // namespace

Real40 Real40::FromInt(std::int32_t value) {
    return Rounded(value < 0, Magnitude(value), 0);
}

Real40 Real40::Rounded(bool negative, Wide magnitude, int exponent) {
    if (magnitude == 0) return {};
    const int width = BitWidth(magnitude);
    if (width <= kSignificandBits) {
        const int shift = kSignificandBits - width;
        const auto kept = static_cast<std::int64_t>(magnitude << shift);
        return {negative ? -kept : kept, exponent - shift};
    }
    int shift = width - kSignificandBits;
    // Halfway or more rounds up, so the first dropped bit alone decides.
    Wide kept = (magnitude >> shift) + ((magnitude >> (shift - 1)) & 1);
    if (BitWidth(kept) > kSignificandBits) {
        kept >>= 1;
        ++shift;
    }
    const auto significand = static_cast<std::int64_t>(kept);
    return {negative ? -significand : significand, exponent + shift};
}

Real40 operator+(Real40 a, Real40 b) {
    if (b.significand_ == 0) return a;
    if (a.significand_ == 0) return b;
    if (a.exponent_ < b.exponent_) std::swap(a, b);
    const int shift = a.exponent_ - b.exponent_;
    if (shift >= kNegligibleShift) return a;
    // Exact: at most 40 + 41 bits.
    const __int128 sum = (static_cast<__int128>(a.significand_) << shift) + b.significand_;
    return Real40::Rounded(sum < 0, sum < 0 ? static_cast<Wide>(-sum) : static_cast<Wide>(sum),
                           b.exponent_);
}

Real40 operator/(Real40 a, Real40 b) {
    if (b.significand_ == 0) pc::RunError(pc::kRunErrorDivisionByZero, "division by zero");
    if (a.significand_ == 0) return {};
    // The truncated quotient's first bit below the kept 40 is the exact quotient's, and
    // that bit alone decides rounding halfway away from zero.
    const Wide quotient = (Magnitude(a.significand_) << kQuotientShift) / Magnitude(b.significand_);
    return Real40::Rounded((a.significand_ < 0) != (b.significand_ < 0), quotient,
                           a.exponent_ - b.exponent_ - kQuotientShift);
}

std::int64_t Real40::Truncate() const {
    const Wide magnitude = Magnitude(significand_);
    const Wide whole = exponent_ >= 0                   ? magnitude << exponent_
                       : -exponent_ >= kSignificandBits ? 0
                                                        : magnitude >> -exponent_;
    const auto value = static_cast<std::int64_t>(whole);
    return significand_ < 0 ? -value : value;
}

}  // namespace tovel
