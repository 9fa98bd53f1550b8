#include "measure/result_thinning.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/console.h"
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

// The thinned file replaces the original only once it is complete: a thinning that fails leaves
// the original as it was, and no other file.
TEST(ResultThinning, KeepsTheOriginalWhenItCannotFinish) {
  ScratchDirectory scratch;
  write_file("r.txt", "tile: a\n");
  EXPECT_EQ(messages_of(
                [] { EXPECT_FALSE(thin_result_file("r.txt", 1, 2, "tile: a\ncolumns\n", false)); }),
            "ERROR: cannot read header line 2 of output file 'r.txt'.\n");
  EXPECT_EQ(read_text("r.txt"), "tile: a\n");
  EXPECT_EQ(scratch.names(), std::vector<std::string>{"r.txt"});
}

// A link is followed to the file that is thinned, and stays a link; what is no regular file at the
// end of the name is neither renamed nor touched.
TEST(ResultThinning, RenamesOnlyARegularFileAndKeepsALink) {
  ScratchDirectory scratch;
  std::filesystem::create_directory("results");
  write_file("results/r.txt", "tile: a\ncolumns\n" + numbered_lines(1, 10));
  std::filesystem::create_symlink("results/r.txt", "near.txt");
  std::filesystem::create_symlink("near.txt", "far.txt");
  ASSERT_TRUE(thin_result_file("far.txt", 5, 10, "tile: a\ncolumns\n", false));
  EXPECT_EQ(read_text("results/r.txt"),
            "tile: a\ncolumns\nline 2\nline 4\nline 6\nline 8\nline 10\n");
  EXPECT_TRUE(std::filesystem::is_symlink("far.txt"));
  EXPECT_EQ(scratch.names(), (std::vector<std::string>{"far.txt", "near.txt", "results"}));

  ASSERT_EQ(run("mkfifo fifo").exit_code, 0);
  std::filesystem::create_symlink("/dev/null", "null.txt");
  for (const char* name : {"fifo", "null.txt", "results", "missing.txt"}) {
    bool thinned = true;
    const std::string messages =
        messages_of([&] { thinned = thin_result_file(name, 1, 2, "tile: a\ncolumns\n", false); });
    EXPECT_FALSE(thinned) << name;
    EXPECT_EQ(messages, "ERROR: cannot thin '" + std::string(name) +
                            "' with '-max_number': it is not a regular file\n");
  }
  EXPECT_EQ(scratch.names(),
            (std::vector<std::string>{"far.txt", "fifo", "near.txt", "null.txt", "results"}));
  EXPECT_TRUE(std::filesystem::is_fifo("fifo"));
  EXPECT_EQ(std::filesystem::read_symlink("null.txt"), "/dev/null");
}

// Asked before a run: a name of nothing is fine, as it will be a regular file.
TEST(ResultThinning, RefusesBeforehandANameThatLeadsToNoRegularFile) {
  ScratchDirectory scratch;
  write_file("r.txt", "");
  std::filesystem::create_symlink("r.txt", "link.txt");
  std::filesystem::create_symlink("missing.txt", "dangling.txt");
  std::filesystem::create_symlink("/dev/null", "null.txt");
  const std::pair<const char*, bool> cases[] = {
      {"r.txt", true},     {"link.txt", true},   {"dangling.txt", true}, {"new.txt", true},
      {"null.txt", false}, {"/dev/null", false}, {".", false},
  };
  for (const auto& [name, can] : cases) {
    bool answer = false;
    const std::string messages = messages_of([&] { answer = can_thin_result_file(name); });
    EXPECT_EQ(answer, can) << name;
    EXPECT_EQ(messages, can ? ""
                            : "ERROR: cannot thin '" + std::string(name) +
                                  "' with '-max_number': it is not a regular file\n")
        << name;
  }
}

}  // namespace
}  // namespace quorvel
