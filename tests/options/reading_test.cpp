/*
 * Reads small files through the input options and checks which points arrive and how they are
 * edited. It covers a filter in front of a transform, a filter moved inside it, a refused option,
 * and rules that must start again with each file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "open/input_opener.h"
#include "options/option_testing.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// Ten points of classes 0 to 4 and user data 0 to 9.
void write_classes(const std::string& name) {
  write_las(name, header_for(1), 10, [](size_t i, LASpointRecord& p) {
    p.X = static_cast<int32_t>(i);
    p.classification = (i % 5) & 31U;
    p.user_data = static_cast<uint8_t>(i);
  });
}

std::vector<int> user_data_of(const Reading& reading) {
  std::vector<int> values;
  for (const LASpointRecord& point : reading.points) values.push_back(point.user_data);
  return values;
}

TEST(Reading, DeliversWhatTheFilterKeepsTransformed) {
  const ScratchDirectory scratch;
  write_classes("in.las");
  Reading reading = read_input("-i in.las -keep_class 2 -translate_x 1");
  EXPECT_EQ(reading.messages, "");
  EXPECT_THAT(user_data_of(reading), ElementsAre(2, 7));
  // The second class 2 condition aside, point 2 had raw x 2, and a shift by 1 adds 100 raw units
  // at the file's scale of 0.01.
  EXPECT_EQ(reading.points[0].X, 102);

  // Moved into the transform, the filter chooses which points are edited.
  reading = read_input("-i in.las -keep_class 2 -filtered_transform -set_user_data 99");
  EXPECT_EQ(reading.messages, "");
  // All ten points arrive; just 2 and 7, of class 2, are edited.
  EXPECT_THAT(user_data_of(reading), ElementsAre(0, 1, 99, 3, 4, 5, 6, 99, 8, 9));

  reading = read_input("-i in.las -keep_every_nth 0");
  EXPECT_FALSE(reading.opened);
  EXPECT_EQ(reading.messages, "ERROR: 0 is no valid nth for '-keep_every_nth'\n");
}

TEST(Reading, StartsTheRulesAfreshForEveryFile) {
  const ScratchDirectory scratch;
  write_classes("a.las");
  write_classes("b.las");
  LASinputOpener opener;
  Arguments arguments = words_of("-i a.las b.las -keep_random_fraction 0.5 -thin_with_grid 1");
  const std::string messages = messages_of([&] { ASSERT_TRUE(opener.parse(arguments)); });
  EXPECT_EQ(messages, "");
  std::vector<std::vector<int32_t>> kept;
  // The opener hands out one reader per file and null after the last.
  while (const std::unique_ptr<LASreader> reader = opener.open()) {
    kept.emplace_back();
    for (const LASpointRecord& point : read_all(*reader)) kept.back().push_back(point.X);
  }
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(kept[0], kept[1]);
  // Two empty lists would be equal too.
  EXPECT_FALSE(kept[0].empty());
}

}  // namespace
}  // namespace quorvel
