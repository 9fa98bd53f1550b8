/*
 * Checks how text becomes a number. A reading has two parts: `leading`, the number the text starts
 * with, and `whole`, true when nothing but blanks surrounds it and it is in range. The tables for
 * each type go through expect_readings, and the last test checks the shorter functions against the
 * same two parts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "options/arguments.h"

namespace quorvel {
namespace {

template <class T>
struct ReadingCase {
  const char* text;
  // Empty when the text does not start with a number.
  std::optional<T> leading;
  bool whole;
};

template <class T>
void expect_readings(std::initializer_list<ReadingCase<T>> cases) {
  for (const ReadingCase<T>& c : cases) {
    const NumberReading<T> reading = read_number<T>(c.text);
    EXPECT_EQ(reading.whole, c.whole) << '\'' << c.text << '\'';
    // Fatal, since the lines below dereference both values.
    ASSERT_EQ(reading.leading.has_value(), c.leading.has_value()) << '\'' << c.text << '\'';
    if (!c.leading) continue;
    // NaN equals nothing, not even itself.
    if constexpr (std::is_floating_point_v<T>) {
      if (std::isnan(*c.leading)) {
        EXPECT_TRUE(std::isnan(*reading.leading)) << c.text;
        continue;
      }
    }
    EXPECT_EQ(*reading.leading, *c.leading) << '\'' << c.text << '\'';
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(NumberReading, TakesARealOnlyWholeAndFinite) {
  expect_readings<double>({
      {"2.5", 2.5, true},
      {" \t2.5 \n", 2.5, true},
      {"+3", 3, true},
      {"-0", -0.0, true},
      {"1e2", 100, true},
      {"0x10", 16, true},
      {"1e-400", 0, true},  // Too small to tell from 0: rounded, as any decimal is.
      {"2,5", 2, false},
      {"2m", 2, false},
      {"2 5", 2, false},
      {"1.5.", 1.5, false},
      {"inf", kInf, false},
      {"-infinity", -kInf, false},
      {"nan", kNan, false},
      {"1e400", kInf, false},
      {"-1e400", -kInf, false},
      {"", std::nullopt, false},
      {"  ", std::nullopt, false},
      {"abc", std::nullopt, false},
      {"e5", std::nullopt, false},
  });
}

TEST(NumberReading, TakesASingleWithinTheFloatsRange) {
  // The largest float is about 3.403e38, so 3.4e38 fits and 1e39 becomes infinity, which is not
  // whole.
  expect_readings<float>({
      {"0.1", 0.1F, true},
      {"3.4e38", 3.4e38F, true},
      {"1e39", std::numeric_limits<float>::infinity(), false},
      {"5x", 5.0F, false},
  });
}

TEST(NumberReading, TakesAnIntegerOnlyInDecimalDigitsWithinItsType) {
  // Values out of range stop at the nearest limit. The digits end at the x of 0x10, which leaves
  // 0, where a real reads 16.
  expect_readings<int32_t>({
      {"42", 42, true},
      {" -7 ", -7, true},
      {"+5", 5, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", INT32_MIN, true},
      {"2147483648", 2147483647, false},
      {"-2147483649", INT32_MIN, false},
      {"99999999999999999999", 2147483647, false},
      {"1e2", 1, false},
      {"12.0", 12, false},
      {"0x10", 0, false},
      {"1,000", 1, false},
      {"x1", std::nullopt, false},
  });
  // A negative passes through the signed range: -1 wraps to 4294967295, but -3000000000 is first
  // held at -2147483648 and gives 2147483648.
  expect_readings<uint32_t>({
      {"4294967295", 4294967295U, true},
      {"-0", 0U, true},
      {"4294967296", 4294967295U, false},
      {"-1", 4294967295U, false},  // As "%u" reads it, and no count.
      {"-3000000000", 2147483648U, false},
      {"20x", 20U, false},
  });
}

TEST(NumberReading, LeadingAndWholeNumbersAreItsTwoReadings) {
  EXPECT_EQ(scan_number<double>("2m"), 2.0);
  // Text without a number gives 0 here, so a caller cannot tell it from a written 0.
  EXPECT_EQ(leading_number<int32_t>("word"), 0);
  EXPECT_EQ(whole_number<double>("2m"), std::nullopt);
  EXPECT_EQ(whole_number<uint32_t>("1000 "), 1000U);
  EXPECT_EQ(whole_number<uint32_t>("-1"), std::nullopt);
}

}  // namespace
}  // namespace quorvel
