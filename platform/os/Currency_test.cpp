/*
 * Checks the fixed-point money type, whose Value is a signed 64-bit count of ten-thousandths.
 * Tables of inputs pin down rounding and the limits of the range, a random run checks the way to a
 * double and back, and the rest covers arithmetic, order and rounding to cents. Two rounding rules
 * meet here: conversion sends halves to the even neighbour, RoundToCents sends them away from
 * zero. The tests share nothing but the two range constants.
 */
#include "platform/os/Currency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "platform/os/Exception.h"
#include "platform/os/FormatFloat.h"

namespace orv {
namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST(Currency, FromDoubleRoundsToFourDecimalsHalfToEven) {
  const struct {
    double amount;
    int64_t value;
  } cases[] = {
      {0.0, 0},
      {1.5, 15000},
      {-1.5, -15000},
      {0.00005, 0},
      {0.00015, 2},
      {0.00025, 2},
      {0.00035, 4},
      {-0.00015, -2},
      {-0.00005, 0},
      {1.23456789, 12346},
      {1e-20, 0},
      {0.1 + 0.2, 3000},
      {1234.5678, 12345678},
      {922337203685477.5, 9223372036854775000},
      {-922337203685477.5, -9223372036854775000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    // The ties show the rule: 0.00025 is 2.5 ten-thousandths and goes down to 2, while 0.00035 is
    // 3.5 and goes up to 4.
    EXPECT_EQ(Currency::FromDouble(c.amount).Value, c.value);
  }
}

TEST(Currency, FromDoubleRefusesWhatIsNoAmount) {
  // Doubles of this size are 0.125 apart, so this is the next one above 922337203685477.5, which
  // the test before still accepts.
  EXPECT_THROW(Currency::FromDouble(922337203685477.625), EOverflow);
  EXPECT_THROW(Currency::FromDouble(-1e15), EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), EOverflow);
  EXPECT_THROW(Currency::FromDouble(-std::numeric_limits<double>::infinity()), EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

TEST(Currency, DecimalDigitsAtTheEdgesOfTheRange) {
  const struct {
    bool negative;
    const char* digits;
    // The decimal point stands before the first digit: "15" with exponent -3 is 0.15E-3, or 1.5
    // ten-thousandths, which rounds to 2.
    int exponent;
    bool ok;
    int64_t value;
  } cases[] = {
      {false, "9223372036854775807", 15, true, kMax},
      {true, "9223372036854775808", 15, true, kMin},
      {false, "9223372036854775808", 15, false, 0},
      {true, "9223372036854775809", 15, false, 0},
      {false, "92233720368547758065", 15, true, kMax - 1},  // half, kept even
      {false, "92233720368547758075", 15, false, 0},        // half, rounds up out of range
      {false, "000125", 3, true, 1250},                      // leading zeros: 0.125
      {false, "", 0, true, 0},
      {false, "5", -4, true, 0},        // 0.00005
      {false, "15", -3, true, 2},       // 0.00015
      {false, "500001", -4, true, 1},   // 0.0000500001
      {false, "1", 16, false, 0},       // 1E15
      {false, "1", -400, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    // The odd start value shows that a refused number leaves the result untouched.
    Currency result{-7};
    ASSERT_EQ(Currency::TryFromDecimal(c.negative, c.digits, c.exponent, result), c.ok);
    EXPECT_EQ(result.Value, c.ok ? c.value : -7);
  }
}

TEST(Currency, EveryAmountSurvivesTheTripThroughADouble) {
  // Below 2^38 neighbouring doubles are closer than half a ten-thousandth, so the shortest text
  // of the double always rounds back to the amount.
  constexpr int64_t kLimit = (int64_t{1} << 38) * 10000;
  // The fixed seed makes a failing amount come up again on the next run.
  std::mt19937_64 random(20240305);
  std::uniform_int_distribution<int64_t> values(-kLimit, kLimit);
  std::uniform_int_distribution<int64_t> small(-10000000, 10000000);
  for (int i = 0; i < 100000; ++i) {
    // Half of the amounts stay within 1000 units either way, a range the wide distribution would
    // hardly ever hit.
    const Currency amount{i % 2 == 0 ? values(random) : small(random)};
    ASSERT_EQ(Currency::FromDouble(amount.ToDouble()), amount) << amount.Value;
  }
  EXPECT_EQ(Currency{12345678}.ToDouble(), 1234.5678);
  EXPECT_EQ(Currency{-1}.ToDouble(), -0.0001);
}

TEST(Currency, ArithmeticAndOrder) {
  const Currency a = Currency::FromDouble(1.5);
  const Currency b = Currency::FromDouble(2.25);
  EXPECT_EQ((a + b).Value, 37500);
  EXPECT_EQ((a - b).Value, -7500);
  Currency sum = a;
  sum += b;
  sum -= a;
  EXPECT_EQ(sum, b);
  EXPECT_LT(a, b);
  EXPECT_GT(Currency{1}, Currency{-1});
  EXPECT_NE(a, b);

  // The extremes differ in size by one, so their sum is -1 and must not count as an overflow.
  EXPECT_EQ((Currency{kMax} + Currency{kMin}).Value, -1);
  EXPECT_THROW(Currency{kMax} + Currency{1}, EIntOverflow);
  EXPECT_THROW(Currency{kMin} + Currency{-1}, EIntOverflow);
  EXPECT_THROW(Currency{kMin} - Currency{1}, EIntOverflow);
  // The negation of kMin is one more than kMax, so even subtracting from zero overflows.
  EXPECT_THROW(Currency{0} - Currency{kMin}, EIntOverflow);
  EXPECT_THROW(Currency{kMax} += Currency{1}, EIntOverflow);
}

// To the cent as the money picture shows the amount, so that what is summed is what is read.
TEST(Currency, RoundToCentsIsTheAmountAsTwoDecimalsShowIt) {
  const struct {
    // Both numbers are ten-thousandths, so a cent is 100 of them: 280450 is a tie and becomes
    // 280500, 280449 falls to 280400.
    int64_t value, cents;
  } cases[] = {
      {0, 0},
      {372667, 372700},
      {389867, 389900},
      {1151467, 1151500},
      {280450, 280500},
      {280449, 280400},
      {-280450, -280500},
      {-280449, -280400},
      {49, 0},
      {50, 100},
      {-49, 0},
      {-50, -100},
      {1000000, 1000000},
      {kMax, kMax / 100 * 100},
      {kMin, kMin / 100 * 100},
      {kMax - 57, kMax / 100 * 100},
      {kMin + 58, kMin / 100 * 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const Currency rounded = RoundToCents(Currency{c.value});
    EXPECT_EQ(rounded.Value, c.cents);
    // Rounding first must not change the text, so RoundToCents and FormatFloat have to treat ties
    // alike.
    EXPECT_EQ(FormatFloat("0.00", rounded), FormatFloat("0.00", Currency{c.value}));
  }
}

}  // namespace
}  // namespace orv
