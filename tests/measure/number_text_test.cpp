/*
 * Holds the number writers to the bytes of the C library's snprintf. Hand-picked doubles and
 * 40,000 seeded random ones pass through the general, two-decimal and four-decimal writers, and
 * each text must equal what printed() returns for the matching format. The count writer is checked
 * once, on its own.
 */
#include "measure/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace quorvel {
namespace {

std::string printed(const char* format, double value) {
  // The longest text here is the largest double with four decimals: 309 digits, a point and 4
  // more, well within 512 bytes.
  char text[512];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The result file must keep printf's bytes: the same digits, roundings, exponents and signs.
TEST(NumberText, WritesWhatPrintfWrites) {
  // Several values sit on an edge: 999999.5 rounds up to 1e+06 under %g, 0.0001 is the last power
  // of ten before exponents begin, and 0.125 is an exact tie at two decimals.
  std::vector<double> values{0.0,
                             -0.0,
                             1e-5,
                             0.0001,
                             0.00012345,
                             123456.5,
                             1234567.0,
                             999999.5,
                             0.125,
                             0.005,
                             0.015,
                             2.675,
                             -1.00005,
                             1e300,
                             -1e-300,
                             5e-324,
                             std::nan(""),
                             -std::nan(""),
                             HUGE_VAL,
                             -HUGE_VAL,
                             0.123456,
                             1.5e-7F,
                             std::numeric_limits<double>::max()};
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    // The added 0.00005 is half a unit of the fourth decimal, so %.4f meets near-ties that only
    // the exact binary value decides.
    values.push_back(
        static_cast<double>(static_cast<int64_t>(random() % 2000000) - 1000000) / 1000.0 + 0.00005);
    values.push_back(std::ldexp(static_cast<double>(random() >> 11), -53) *
                     std::pow(10.0, static_cast<int>(random() % 30) - 15));
  }
  for (const double value : values) {
    std::string general, fixed2, fixed4;
    append_general(general, value);
    append_fixed(fixed2, value, 2);
    append_fixed(fixed4, value, 4);
    ASSERT_EQ(general, printed("%g", value)) << std::hexfloat << value;
    ASSERT_EQ(fixed2, printed("%.2f", value)) << std::hexfloat << value;
    ASSERT_EQ(fixed4, printed("%.4f", value)) << std::hexfloat << value;
  }
  // The text already there must survive, as the writers append; the number is the largest 64-bit
  // count.
  std::string count = "n ";
  append_count(count, 18446744073709551615U);
  EXPECT_EQ(count, "n 18446744073709551615");
}

}  // namespace
}  // namespace quorvel
