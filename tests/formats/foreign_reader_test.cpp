#include "formats/foreign_reader.h"

#include <gmock/gmock.h>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

TEST(ForeignReader, CreationDayCountsEveryFourthYearAsLeap) {
  using namespace std::chrono_literals;
  EXPECT_EQ(day_of_year(2023y / 1 / 1), 1);
  EXPECT_EQ(day_of_year(2023y / 3 / 1), 60);
  EXPECT_EQ(day_of_year(2024y / 2 / 29), 60);
  EXPECT_EQ(day_of_year(2024y / 3 / 1), 61);
  EXPECT_EQ(day_of_year(2024y / 12 / 31), 366);
}

// A named pipe gives what it holds once: a reader that opens its input a second time, or goes
// back in it, refuses it before the first opening, which would otherwise leave the second one
// waiting for a writer for ever. Nothing writes to these pipes, so a reader that opened one would
// wait. A reader that reads once takes a pipe.
TEST(ForeignReader, ReadersThatReadTheirInputTwiceRefuseAPipe) {
  ScratchDirectory directory;
  write_file("p.hdr", "ncols 2\nnrows 1\nnbands 1\nnbits 16\n");
  const std::pair<const char*, const char*> cases[] = {
      {"p.asc", ""}, {"p.bil", ""},           {"p.dtm", ""},           {"p.bin", ""},
      {"p.qi", ""},  {"p.txt", " -populate"}, {"p.ply", " -populate"}, {"p.asc.gz", ""},
  };
  for (const auto& [name, options] : cases) {
    ASSERT_EQ(run(std::string("mkfifo ") + name).exit_code, 0);
    const Reading reading = read_input(std::string("-i ") + name + options);
    EXPECT_FALSE(reading.opened) << name;
    EXPECT_THAT(reading.messages, HasSubstr(std::string("ERROR: cannot read '") + name +
                                            "' twice: it is not a regular file\n"));
  }

  write_file("lines", "1 2 3\n4 5 6\n");
  ASSERT_EQ(run("mkfifo once.txt && (timeout 60 cat lines > once.txt &)").exit_code, 0);
  const Reading once = read_input("-i once.txt");
  EXPECT_EQ(once.positions, (std::vector<Triple>{{1, 2, 3}, {4, 5, 6}})) << once.messages;
  EXPECT_FALSE(once.failed);
}

}  // namespace
}  // namespace quorvel
