#include "measure/result_thinning.h"

#include <gtest/gtest.h>

#include "support/files.h"

namespace quorvel {
namespace {

std::string numbered_lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(ResultThinning, KeepsLinesSpreadEvenlyAfterTheHeader) {
  const struct {
    uint32_t lines;
    uint32_t keep;
    std::vector<int> kept;
  } kCases[] = {
      {10, 3, {3, 7, 10}}, {10, 9, {1, 3, 4, 5, 6, 7, 8, 9, 10}}, {7, 2, {3, 7}},
      {5, 1, {5}},         {20, 6, {3, 7, 11, 14, 17, 20}},       {11, 4, {2, 5, 8, 11}},
  };
  for (const auto& [lines, keep, kept] : kCases) {
    ScratchDirectory scratch;
    write_file("r.txt",
               "strip1: a\nstrip2: b\ncolumns\n" + numbered_lines(1, static_cast<int>(lines)));
    ASSERT_TRUE(thin_result_file("r.txt", keep, lines, "strip1: a\nstrip2: b\ncolumns\n", false));
    std::string expected = "strip1: a\nstrip2: b\ncolumns\n";
    for (const int line : kept) expected += numbered_lines(line, line);
    EXPECT_EQ(read_text("r.txt"), expected) << lines << " " << keep;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.txt"});
  }
}

// The header is passed over by the lines that were written, whatever the names in it hold, and
// written again byte for byte.
TEST(ResultThinning, KeepsAHeaderOfAnyLinesAsItWasWritten) {
  ScratchDirectory scratch;
  const std::string header = "strip1: a\r\nb\nstrip2: \n\nc\r\ncolumns\n";
  write_file("r.txt", header + numbered_lines(1, 10));
  ASSERT_TRUE(thin_result_file("r.txt", 3, 10, header, false));
  EXPECT_EQ(read_text("r.txt"), header + "line 3\nline 7\nline 10\n");
}

TEST(ResultThinning, KeepsTheOriginalWhenItCannotFinish) {
  ScratchDirectory scratch;
  write_file("r.txt", "tile: a\n");
  EXPECT_FALSE(thin_result_file("r.txt", 1, 2, "tile: a\ncolumns\n", false));
  EXPECT_EQ(read_text("r.txt_temp"), "tile: a\n");
}

}  // namespace
}  // namespace quorvel
