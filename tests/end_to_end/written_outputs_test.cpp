// What the programs write beside the result file reads back in the programs themselves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

const std::string kSurvey = "simulate_survey -length 200 -width 100 -density 4 -seed 5 ";

// The LAS streams that lie one after the other in a file, each up to the end of its points.
std::vector<Reading> read_streams(const std::string& name) {
  const Bytes bytes = read_file(name);
  std::vector<Reading> streams;
  size_t start = 0;
  while (start < bytes.size()) {
    const Bytes header(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
    const size_t size =
        header.get<uint32_t>(96) + size_t{header.get<uint32_t>(107)} * header.get<uint16_t>(105);
    write_file("stream.las", std::span(header).first(std::min(size, header.size())));
    streams.push_back(read_input("-i stream.las"));
    start += size;
  }
  return streams;
}

// Strip 2 on strip 1's grid holds the same places, which doubles add up to a little differently.
bool same_places(const std::vector<Triple>& some, const std::vector<Triple>& others) {
  return std::ranges::equal(some, others, [](const Triple& a, const Triple& b) {
    return std::ranges::equal(a, b, [](double u, double v) { return std::abs(u - v) < 1e-6; });
  });
}

std::set<uint16_t> point_source_IDs(const Reading& reading) {
  std::set<uint16_t> ids;
  for (const LASpointRecord& point : reading.points) ids.insert(point.point_source_ID);
  return ids;
}

// Strip 2 lies on another grid, so it is opened again on strip 1's before it is read.
TEST(WrittenOutputs, PipingTwoStripsGivesAStreamOfEachStripWithItsOwnStamp) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  LASheader first_header;
  first_header.file_source_ID = 3;
  first_header.set_offsets({500'000, 4'000'000, 0});
  write_las("first.las", read_input("-i a.las").positions, first_header);
  LASheader second_header = first_header;
  second_header.file_source_ID = 4;
  second_header.set_offsets({500'000, 4'000'000, 50});
  write_las("second.las", read_input("-i b.las").positions, second_header);
  const Reading first = read_input("-i first.las");
  const Reading second = read_input("-i second.las");

  struct Case {
    const char* options;
    uint16_t first_id, second_id;
  };
  for (const Case& c :
       {Case{"", 0, 0}, Case{"-faf 10", 10, 11}, Case{"-files_are_flightlines 10", 10, 11},
        Case{"-apply_file_source_ID", 3, 4}}) {
    for (const char* into : {" > piped.las", " | cat > piped.las"}) {
      const std::string command = std::string("Quorvel -i first.las -i second.las -o r.txt ") +
                                  "-osamp samples.las -pipe_on " + c.options + into;
      SCOPED_TRACE(command);
      const RunResult result = run(command);
      ASSERT_EQ(result.exit_code, 0) << result.err;
      const std::vector<Reading> streams = read_streams("piped.las");
      ASSERT_EQ(streams.size(), 2U);
      for (const Reading& stream : streams) EXPECT_FALSE(stream.failed) << stream.messages;
      EXPECT_TRUE(same_places(streams[0].positions, first.positions));
      EXPECT_TRUE(same_places(streams[1].positions, second.positions));
      EXPECT_EQ(point_source_IDs(streams[0]), std::set<uint16_t>{c.first_id});
      EXPECT_EQ(point_source_IDs(streams[1]), std::set<uint16_t>{c.second_id});
      EXPECT_EQ(read_input("-i samples.las").header.file_source_ID, *c.options ? c.first_id : 3);
    }
  }
}

BoundingBox box_of(const std::vector<Triple>& positions) {
  BoundingBox box = BoundingBox::unset();
  for (const Triple& position : positions) box.include(position);
  return box;
}

void expect_box_of_points(const Reading& reading) {
  const BoundingBox expected = box_of(reading.positions);
  for (const Axis axis : kAxes) {
    EXPECT_NEAR(reading.header.min(axis), expected.min(axis), 1e-6) << axis_letter(axis);
    EXPECT_NEAR(reading.header.max(axis), expected.max(axis), 1e-6) << axis_letter(axis);
  }
}

// Under a negative scale factor the smallest raw value is the largest coordinate. Strip 2 is read
// on strip 1's mirrored grid.
TEST(WrittenOutputs, BoxesOfAStripWithNegativeScaleFactorsHoldItsPoints) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  const Reading strip = read_input("-i a.las");
  LASheader mirrored = strip.header;
  mirrored.x_scale_factor = -mirrored.x_scale_factor;
  mirrored.z_scale_factor = -mirrored.z_scale_factor;
  write_las("mirrored.las", strip.positions, mirrored);
  write_las("upright.las", strip.positions, strip.header);

  const RunResult plain = run("Quorvel -i upright.las -i b.las -o plain.txt");
  const RunResult result =
      run("Quorvel -i mirrored.las -i b.las -o r.txt -osamp samples.las -pipe_on > piped.las");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err,
            plain.err + "WARNING: scale factors -0.01 0.01 -0.01 include a negative one.\n");
  const std::vector<Reading> streams = read_streams("piped.las");
  ASSERT_EQ(streams.size(), 2U);
  for (const Reading& stream : streams) expect_box_of_points(stream);
  const Reading samples = read_input("-i samples.las");
  ASSERT_FALSE(samples.positions.empty());
  expect_box_of_points(samples);
  // The measurement is the same as on the unmirrored strip.
  const auto lines_after_names = [](const std::string& name) {
    const std::string text = read_text(name);
    return text.substr(text.find('\n', text.find("strip2:")));
  };
  EXPECT_GT(std::ranges::count(lines_after_names("plain.txt"), '\n'), 10);
  EXPECT_EQ(lines_after_names("r.txt"), lines_after_names("plain.txt"));
}

TEST(WrittenOutputs, SampleFileOfAStripWithExtraBytesDescribedInAnExtendedRecordReadsBack) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las").exit_code, 0);
  const Reading source = read_input("-i a.las");
  LASheader header = header_for(1, 3);
  header.version_minor = 4;
  header.scale_offset() = source.header.scale_offset();
  LASextraAttribute attribute;
  attribute.data_type = 0;
  attribute.options = 3;
  attribute.name = FixedText<32>("three bytes");
  header.attribute_set.add_attribute(attribute);
  LASevlrRecord description;
  description.user_id = FixedText<16>("LASF_Spec");
  description.record_id = kExtraBytes.record_id;
  description.data = header.attribute_set.to_payload();
  header.evlrs.push_back(description);
  write_las("strip.las", header, source.points.size(), [&](size_t i, LASpointRecord& point) {
    point.X = source.points[i].X;
    point.Y = source.points[i].Y;
    point.Z = source.points[i].Z;
    point.return_number = point.number_of_returns = 1;
  });
  const Reading strip = read_input("-i strip.las");
  ASSERT_EQ(strip.header.attribute_set.attribute_count(), 1U) << strip.messages;
  ASSERT_TRUE(strip.header.vlrs.empty());

  for (const char* samples : {"s.las", "s.laz"}) {
    const RunResult result =
        run(std::string("Quorvel -i strip.las -i strip.las -osamp ") + samples);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const Reading read = read_input(std::string("-i ") + samples);
    ASSERT_TRUE(read.opened) << samples << read.messages;
    EXPECT_FALSE(read.failed) << read.messages;
    EXPECT_GT(read.points.size(), 0U);
    EXPECT_EQ(read.header.attribute_set.attribute_count(), 0U);
    EXPECT_TRUE(std::ranges::none_of(
        read.header.evlrs, [](const LASevlrRecord& evlr) { return evlr.is(kExtraBytes); }));
    EXPECT_EQ(run(std::string("Quorvel -i ") + samples + " -i " + samples).exit_code, 0);
  }
}

// The box in the header of a text file without -populate is that of its first point.
TEST(WrittenOutputs, ABufferedTextFileGetsItsBandWithoutPopulating) {
  ScratchDirectory scratch;
  std::string tile = "100 100 1\n";
  for (int i = 0; i <= 100; i += 5)
    tile += std::to_string(100 + i) + " " + std::to_string(200 - i) + " 1\n";
  write_file("tile.txt", tile);
  write_file("neighbor.txt", "205 150 2\n195 150 2\n212 150 2\n90 150 2\n50 50 2\n");
  std::vector<std::vector<Triple>> piped;
  for (const char* populate : {"", " -populate"}) {
    const RunResult result = run(std::string("Quorvel -i tile.txt -buffered 10 -neighbors ") +
                                 "neighbor.txt -pipe_on" + populate + " > piped.las");
    EXPECT_THAT(result.err, HasSubstr("LASreaderBuffered: adding 3 buffer points.\n")) << populate;
    const std::vector<Reading> streams = read_streams("piped.las");
    ASSERT_EQ(streams.size(), 1U);
    piped.push_back(streams[0].positions);
  }
  EXPECT_EQ(piped[0], piped[1]);
  EXPECT_EQ(piped[0].back(), (Triple{90, 150, 2}));
}

}  // namespace
}  // namespace quorvel
