/*
 * Checks how a reader narrows and edits the points it delivers. Each test writes a small file,
 * opens it, sets an area and perhaps a filter and a transform, and then calls read_point() until
 * it returns false. The area also changes the header's box, and points_read tells whether points
 * were read and dropped or not read at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "las/las_reader.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// Points at these places, under scale factors of 0.001.
std::unique_ptr<LASreaderLAS> reader_of(const std::vector<Triple>& positions) {
  const ScratchDirectory scratch;
  LASheader header;
  header.scale_offset() = {0.001, 0.001, 0.001, 0, 0, 0};
  write_las("in.las", positions, header);
  auto reader = std::make_unique<LASreaderLAS>();
  EXPECT_TRUE(reader->open_file("in.las"));
  return reader;
}

// The raw X of each point that the reader delivers.
std::vector<int32_t> raw_x_read(LASreader& reader) {
  std::vector<int32_t> raw_x;
  while (reader.read_point()) raw_x.push_back(reader.point.X);
  return raw_x;
}

TEST(ReaderArea, LowerEdgesBelongToItAndUpperEdgesDoNot) {
  // The tile spans X 100 to 150, so the point at 150 is out and 149.999 is in. The header's max_y
  // becomes the last step of 0.001 below the excluded edge at 250.
  const auto reader = reader_of({{100, 200, 0}, {150, 210, 0}, {149.999, 249.999, 0}});
  reader->inside_tile(100, 200, 50);
  EXPECT_EQ(reader->header.min_x, 100);
  EXPECT_EQ(reader->header.max_y, 250 - 0.001);
  EXPECT_THAT(raw_x_read(*reader), ElementsAre(100000, 149999));

  // Two points lie exactly on the circle, at distance 10, and are left out.
  const auto circled = reader_of({{10, 0, 0}, {9.999, 0, 0}, {0, -10, 0}});
  circled->inside_circle(0, 0, 10);
  EXPECT_THAT(raw_x_read(*circled), ElementsAre(9999));
}

TEST(ReaderArea, ThatTouchesTheBoxIsReadAndOneBeyondItIsNot) {
  const std::vector<Triple> points{{100, 200, 0}, {150, 210, 0}};
  const auto touching = reader_of(points);
  // The rectangle's excluded upper edge at X 100 meets the lowest X of the box, so both points are
  // read although neither is delivered.
  touching->inside_rectangle(50, 0, 100, 1000);
  EXPECT_THAT(raw_x_read(*touching), ElementsAre());
  EXPECT_EQ(touching->points_read, 2);

  const auto beyond = reader_of(points);
  const BoundingBox box = beyond->header.bounding_box();
  // The tile begins at 150.5, past the highest X of 150, so the reader ends without reading a
  // point. Clearing the area restores both the header's box and the reading.
  beyond->inside_tile(150.5F, 0, 100);
  EXPECT_FALSE(beyond->read_point());
  EXPECT_EQ(beyond->points_read, 0);
  beyond->clear_inside_area();
  EXPECT_EQ(beyond->header.bounding_box(), box);
  EXPECT_THAT(raw_x_read(*beyond), ElementsAre(100000, 150000));
}

// Keeps the points of even X, and notes what the transform is shown.
struct EvenX : LASfilterRule {
  std::string_view name() const override { return "even_x"; }
  bool rejects(const LASpointRecord& point) override { return point.X % 2 != 0; }
};
struct Marker : LAStransformOp {
  std::vector<double> times_seen;
  std::string_view name() const override { return "marker"; }
  void transform(LASpointRecord& point) override {
    times_seen.push_back(point.gps_time);
    point.gps_time = 99;
    point.user_data = 7;
  }
};

TEST(ReaderFilterAndTransform, EditsReachNoOtherPointAndRejectedPointsAreNotEdited) {
  const auto reader = reader_of({{0, 0, 0}, {0.001, 0, 0}, {0.002, 0, 0}, {0.004, 0, 0}});
  LASpointFilter filter;
  filter.add_rule(std::make_unique<EvenX>());
  LASpointTransform transform;
  auto marker = std::make_unique<Marker>();
  // Ownership of the marker moves to the transform, so this reference is valid only while the
  // transform lives.
  Marker& seen = *marker;
  transform.add_op(std::move(marker));
  // Of raw X 0, 1, 2 and 4, the area drops 4 and the filter drops 1. The marker must therefore run
  // just twice, and must not see the 99 it wrote into the point before.
  reader->inside_rectangle(0, 0, 0.003, 1);
  reader->set_filter(&filter);
  reader->set_transform(&transform);

  std::vector<int32_t> kept;
  while (reader->read_point()) {
    kept.push_back(reader->point.X);
    EXPECT_EQ(reader->point.user_data, 7);
  }
  // The area stays when a filter is attached after it.
  EXPECT_THAT(kept, ElementsAre(0, 2));
  // Point format 0 has no time: each point shows the transform its reset value.
  EXPECT_THAT(seen.times_seen, ElementsAre(0, 0));
}

}  // namespace
}  // namespace quorvel
