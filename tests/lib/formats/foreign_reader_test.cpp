/*
 * Checks that days of the year count from 1 and that 29 February 2024 moves later dates on by one.
 */
#include "lib/formats/foreign_reader.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ForeignReader, CreationDayCountsEveryFourthYearAsLeap) {
  using namespace std::chrono_literals;
  EXPECT_EQ(day_of_year(2023y / 1 / 1), 1);
  EXPECT_EQ(day_of_year(2023y / 3 / 1), 60);
  EXPECT_EQ(day_of_year(2024y / 2 / 29), 60);
  EXPECT_EQ(day_of_year(2024y / 3 / 1), 61);
  EXPECT_EQ(day_of_year(2024y / 12 / 31), 366);
}

}  // namespace
}  // namespace quorvel
