// The fades' number type: round to nearest with halfway cases away from zero, at exactly
// 40 significand bits, and truncation toward zero.
#include "gfx/real40.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovel {
namespace {

// Checks Real40 arithmetic through tables that pair an expression with its expected result. The
// first test compares the raw significand and exponent after a sum or quotient, the second the
// whole number that Truncate returns. Operands start from integers, and divisions by powers of two
// add no rounding of their own.
Real40 Int(std::int32_t value) {
    return Real40::FromInt(value);
}

// 2^-n, exact: divisions by powers of two only move the exponent.
Real40 PowerOfHalf(int n) {
    Real40 value = Int(1);
    // Int takes a 32-bit value, so the divisor is split into factors of at most 2^20. For n = 41
    // the loop divides by 2^20, 2^20 and 2^1; for n = 0 it does not run and the result stays 1.
    for (; n > 0; n -= 20) value = value / Int(1 << std::min(n, 20));
    return value;
}

constexpr std::int64_t kOne = std::int64_t{1} << 39;  // the significand of a power of two

TEST(Real40Test, RoundsSumsAndQuotientsToFortyBitsHalfwayAwayFromZero) {
    struct Case {
        const char* fault;
        Real40 result;
        std::int64_t significand;
        int exponent;
    };
    // From 1 up to 2 the spacing is 2^-39, so adding 2^-40 is exactly half a step and gives kOne +
    // 1. Just below 1 the spacing is 2^-40: 1 - 3 * 2^-42 lies three quarters of a step down and
    // gives 2 * kOne - 1.
    const std::vector<Case> cases = {
        {"a halfway sum goes to even or is truncated", Int(1) + PowerOfHalf(40), kOne + 1, -39},
        {"a negative halfway sum is not rounded away from zero",
         Int(-1) + Int(-1) / Int(1 << 20) / Int(1 << 20), -(kOne + 1), -39},
        {"a sum above halfway is not rounded up", Int(1) + PowerOfHalf(40) + PowerOfHalf(41),
         kOne + 1, -39},
        {"a sum below halfway is rounded up", Int(1) + PowerOfHalf(41), kOne, -39},
        {"a difference just below a power of two loses the finer spacing there",
         Int(1) + Int(-3) / Int(1 << 21) / Int(1 << 21), 2 * kOne - 1, -40},
        {"a halfway difference below a power of two is not rounded away from zero",
         Int(1) + Int(-1) / Int(1 << 21) / Int(1 << 20), kOne, -39},
        {"a far smaller addend moves the sum", Int(1) + Int(-1) / Int(1 << 21) / Int(1 << 21), kOne,
         -39},
        {"cancellation is not exact", Int(63) + Int(-62), kOne, -39},
        {"1/3 is not rounded up in its last bit", Int(1) / Int(3), 733007751851, -41},
        {"1/7 is not rounded down in its last bit", Int(1) / Int(7), 628292358729, -42},
        {"the quotient's sign is wrong", Int(-2) / Int(3), -733007751851, -40},
        {"an exact quotient is changed", Int(-5) / Int(20), -kOne, -41},
        {"an integer is not converted exactly", Int(2147483647), 2147483647LL << 9, -9},
    };
    for (const Case& c : cases) {
        // Comparing both parts also pins the normalised form: an equal value stored with another
        // pair of significand and exponent would fail.
        EXPECT_EQ(c.result.significand(), c.significand) << c.fault;
        EXPECT_EQ(c.result.exponent(), c.exponent) << c.fault;
    }
}

TEST(Real40Test, TruncatesTowardZero) {
    struct Case {
        const char* fault;
        Real40 value;
        std::int64_t whole;
    };
    // 59 / 20 is 2.95, which rounding would turn into 3; -5 / 2 is -2.5, which flooring would turn
    // into -3.
    const std::vector<Case> cases = {
        {"rounds instead of truncating", Int(59) / Int(20) + Int(0), 2},
        {"rounds a negative value toward minus infinity", Int(-5) / Int(2), -2},
        {"a value below one is not zero", Int(62) / Int(63), 0},
        {"a negative value above minus one is not zero", Int(-1) / Int(3), 0},
        {"a whole number loses one", Int(63), 63},
        {"zero", Real40(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.Truncate(), c.whole) << c.fault;
}

}  // namespace
}  // namespace tovel
