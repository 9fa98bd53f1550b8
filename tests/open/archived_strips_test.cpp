/*
 * Reads the same two strips as LAS, as plain text and as zipped text, and checks that all three
 * give the same points. Every input of a command line is opened before the first is read, so the
 * readers live side by side, and the opener is prepared for each one in turn before its points are
 * taken. The file behind standard input is compared before and after, since reading archives has
 * to leave it in place.
 */
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "open/input_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

// The points of every input of a command line, all opened before any is read, as a run over
// two strips opens them.
std::vector<std::vector<Triple>> read_strips(const std::string& command_line) {
  LASinputOpener opener;
  Arguments arguments = words_of(command_line);
  EXPECT_TRUE(opener.parse(arguments));
  std::vector<std::unique_ptr<LASreader>> readers;
  while (opener.has_input()) {
    readers.push_back(opener.open());
    EXPECT_TRUE(readers.back()) << command_line;
    if (!readers.back()) return {};
  }
  std::vector<std::vector<Triple>> strips(readers.size());
  for (size_t i = 0; i < readers.size(); ++i) {
    // By now the opener has opened every strip, so it is set to the reader whose points come next.
    opener.prepare_for(*readers[i]);
    for (const LASpointRecord& point : read_all(*readers[i])) strips[i].push_back(point.world());
    EXPECT_FALSE(readers[i]->failed());
  }
  return strips;
}

// The inode tells which file descriptor 0 refers to, so it would differ if a pipe had been put
// there and left.
ino_t standard_input_file() {
  struct stat status {};
  fstat(STDIN_FILENO, &status);
  return status.st_ino;
}

TEST(ArchivedStrips, TextAndZippedTextGiveThePointsOfLas) {
  ScratchDirectory directory;
  std::vector<Triple> first, second;
  std::string first_text, second_text;
  for (int i = 0; i < 3000; ++i) {
    first.push_back({1000 + i * 0.25, 2000 + (i % 50) * 0.5, 10 + (i % 7) * 0.01});
    second.push_back({1000.125 + i * 0.25, 2000.25 + (i % 50) * 0.5, 10.02 + (i % 5) * 0.01});
    // Three decimals hold these coordinates in full, such as 1000.125 for the first x of the
    // second strip, so the text loses nothing.
    first_text +=
        format_text("%.3f %.3f %.3f\n", first.back()[kX], first.back()[kY], first.back()[kZ]);
    second_text +=
        format_text("%.3f %.3f %.3f\n", second.back()[kX], second.back()[kY], second.back()[kZ]);
  }
  LASheader header;
  header.set_offsets({1000, 2000, 0});
  write_las("s1.las", first, header);
  write_las("s2.las", second, header);
  write_file("s1.txt", first_text);
  write_file("s2.txt", second_text);
  ASSERT_EQ(run("zip -q s1.txt.zip s1.txt && zip -q s2.txt.zip s2.txt").exit_code, 0);

  const ino_t input_before = standard_input_file();
  const auto las = read_strips("-i s1.las s2.las");
  const auto text = read_strips("-i s1.txt s2.txt");
  const auto zipped = read_strips("-i s1.txt.zip s2.txt.zip");
  EXPECT_EQ(standard_input_file(), input_before);
  ASSERT_EQ(las.size(), 2U);
  for (size_t strip = 0; strip < 2; ++strip) {
    ASSERT_EQ(text[strip].size(), las[strip].size());
    ASSERT_EQ(zipped[strip].size(), las[strip].size());
    for (size_t i = 0; i < las[strip].size(); ++i) {
      for (const Axis axis : kAxes) {
        // LAS rebuilds a coordinate from a scaled integer and text from its digits, so the last
        // bits may differ. Zipped text has the same digits as plain text and must give identical
        // doubles.
        EXPECT_NEAR(text[strip][i][axis], las[strip][i][axis], 1e-9);
        EXPECT_EQ(zipped[strip][i][axis], text[strip][i][axis]);
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
