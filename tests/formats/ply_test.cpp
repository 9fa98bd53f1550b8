/*
 * Reads PLY files, as text and in both binary byte orders, and checks how the vertex properties
 * end up in LAS points: x, y and z as the position, red, green and blue as colour, and others as
 * extra attributes. The headers are written out by hand, and binary_ply appends vertices to match.
 * Further tests cover files shorter than their count, refused headers, the -populate option and
 * seeking back to an earlier vertex.
 */
#include "formats/ply.h"

#include <gmock/gmock.h>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Announces two vertices of six values each, so the tests that use it must append two lines of six
// numbers.
constexpr char kColouredHeader[] =
    "ply\nformat ascii 1.0\ncomment made by hand\nelement vertex 2\n"
    "property float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\nend_header\n";

TEST(Ply, TextWithColours) {
  ScratchDirectory directory;
  write_file("p.ply", std::string(kColouredHeader) + "1 2 3 200 100 0\n4.5 5 6 1 2 3\n");
  const Reading reading = read_input("-i p.ply");
  ASSERT_EQ(reading.positions, (std::vector<Triple>{{1, 2, 3}, {4.5, 5, 6}})) << reading.messages;
  EXPECT_EQ(reading.header.point_data_format, 2);
  // 20 bytes of the basic point and 6 of colour.
  EXPECT_EQ(reading.header.point_data_record_length, 26);
  // These small coordinates get steps of 0.001; the binary test below, with x at 500000, gets
  // 0.01.
  EXPECT_EQ(reading.header.x_scale_factor, 0.001);
  // Colour bytes keep their values from 0 to 255 and are not spread over the 16 bits.
  EXPECT_EQ(reading.points[0].rgb, (std::array<uint16_t, 4>{200, 100, 0, 0}));
  EXPECT_FALSE(reading.failed);
}

// The type word "uchar" ends at whichever blank follows it, as the other type words do not.
TEST(Ply, ByteTypeMayBeFollowedByATab) {
  ScratchDirectory directory;
  // The last variant also has another name for the colour and a blank at the end of its line. No
  // blue is declared, so that channel must stay 0 while the point format is still 2.
  for (const char* red :
       {"property uchar red\n", "property uchar\tred\n", "property uchar\tdiffuse_red \n"}) {
    write_file("p.ply", std::string("ply\nformat ascii 1.0\nelement vertex 1\n"
                                    "property float x\nproperty float y\nproperty float z\n") +
                            red + "property uchar green\nend_header\n1 2 3 200 100\n");
    const Reading reading = read_input("-i p.ply");
    ASSERT_EQ(reading.points.size(), 1U) << red << reading.messages;
    EXPECT_EQ(reading.header.point_data_format, 2) << red;
    EXPECT_EQ(reading.points[0].rgb, (std::array<uint16_t, 4>{200, 100, 0, 0})) << red;
  }
}

// Vertices of x, y, z as doubles, a normal, an alpha and a confidence, in either byte order.
Bytes binary_ply(std::endian order, int count, const std::vector<std::array<double, 7>>& vertices) {
  // The count in the header is independent of the vertices given, so a file can promise more than
  // it holds. A vertex takes 24 + 4 + 4 + 1 + 4 = 37 bytes.
  Bytes file;
  file.text(std::string("ply\nformat ") +
            (order == std::endian::little ? "binary_little_endian" : "binary_big_endian") +
            " 1.0\nelement vertex " + std::to_string(count) +
            "\nproperty double x\nproperty double y\nproperty double z\nproperty float nx\n"
            "property float nxy\nproperty uchar alpha\nproperty float confidence\nend_header\n");
  for (const auto& v : vertices) {
    // The type of the argument decides how many bytes are written. That is why the calls below
    // cast: without a cast, each property would be written as an 8-byte double and no longer match
    // the header.
    const auto put = [&]<class T>(T value) {
      if (order == std::endian::little) {
        file.put<T>(value);
      } else {
        file.put_big_endian<T>(value);
      }
    };
    put(v[0]);
    put(v[1]);
    put(v[2]);
    put(static_cast<float>(v[3]));
    put(static_cast<float>(v[4]));
    put(static_cast<uint8_t>(v[5]));
    put(static_cast<float>(v[6]));
  }
  return file;
}

TEST(Ply, BinaryPropertiesBecomeAttributes) {
  ScratchDirectory directory;
  for (const std::endian order : {std::endian::little, std::endian::big}) {
    write_file("p.ply",
               binary_ply(order, 2,
                          {{500000, 1, 2, -0.5, 0.25, 7, 0.75}, {500001.5, 3, 4, 1, 0, 255, 2}}));
    const Reading reading = read_input("-i p.ply");
    ASSERT_EQ(reading.positions, (std::vector<Triple>{{500000, 1, 2}, {500001.5, 3, 4}}))
        << reading.messages;
    EXPECT_EQ(reading.header.x_scale_factor, 0.01);
    const LASextraAttributeSet& attributes = reading.header.attribute_set;
    ASSERT_EQ(attributes.attribute_count(), 4U);
    EXPECT_EQ(attributes.attribute(0).name, "nx");
    // nx is stored as a 16-bit integer (type 4), while nxy, whose name merely begins alike, must
    // stay a float of its own.
    EXPECT_EQ(attributes.attribute(0).data_type, 4);
    EXPECT_EQ(attributes.attribute(1).name, "nxy");
    EXPECT_EQ(attributes.attribute(2).name, "alpha");
    EXPECT_EQ(attributes.attribute(2).data_type, 1);
    // The basic 20 bytes, then nx in 2, nxy in 4, alpha in 1 and confidence in 4. The extra bytes
    // therefore start at 0, 2, 6 and 7.
    EXPECT_EQ(reading.header.point_data_record_length, 20 + 2 + 4 + 1 + 4);
    const Bytes extra(reading.points[0].extra_bytes.begin(), reading.points[0].extra_bytes.end());
    // -0.5 in steps of 0.00005 is -10000.
    EXPECT_EQ(extra.get<int16_t>(0), -10000);
    EXPECT_EQ(extra.get<float>(2), 0.25F);
    EXPECT_EQ(extra.get<uint8_t>(6), 7);
    EXPECT_EQ(extra.get<float>(7), 0.75F);
  }
}

TEST(Ply, BinaryFileShorterThanItsCountIsDamaged) {
  ScratchDirectory directory;
  // The header promises three vertices and two follow. Both must still be delivered before the
  // reader reports failure.
  write_file("p.ply",
             binary_ply(std::endian::little, 3, {{1, 2, 3, 0, 0, 0, 0}, {4, 5, 6, 0, 0, 0, 0}}));
  const Reading reading = read_input("-i p.ply");
  EXPECT_EQ(reading.positions.size(), 2U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(reading.messages, HasSubstr("WARNING: end-of-file after 2 of 3 points\n"));
}

TEST(Ply, PopulatingReadsEveryVertexFirst) {
  ScratchDirectory directory;
  write_file("p.ply", std::string(kColouredHeader) + "1 2 3 0 0 0\n-4 5 6 0 0 0\n");
  const Reading reading = read_input("-i p.ply -populate");
  ASSERT_EQ(reading.positions.size(), 2U) << reading.messages;
  // The smallest x is that of the second vertex, so the header can only know it if the vertices
  // were read before the first point is handed out.
  EXPECT_EQ(reading.header.min_x, -4);
  EXPECT_EQ(reading.header.number_of_points_by_return[0], 2U);
  EXPECT_FALSE(reading.failed);
}

TEST(Ply, UnsupportedHeadersAreRefused) {
  ScratchDirectory directory;
  const std::pair<const char*, const char*> cases[] = {
      {"ply\nformat ascii 1.0\nelement face 10\nelement vertex 1\nproperty float "
       "x\nend_header\n1\n",
       "not supported: element face 10"},
      {"ply\nformat ascii 1.0\nelement vertex 1\nproperty int x\nend_header\n1\n", "int x"},
      {"ply\nformat binary_middle_endian 1.0\nend_header\n", "binary_middle_endian"},
      {"plx\n", ""},
      // Vertices of no bytes would never end.
      {"ply\nformat binary_little_endian 1.0\nelement vertex 1000000000000\nend_header\n",
       "ERROR: PLY vertex has no properties\n"},
  };
  for (const auto& [text, message] : cases) {
    write_file("p.ply", text);
    const Reading reading = read_input("-i p.ply");
    EXPECT_FALSE(reading.opened) << text;
    EXPECT_THAT(reading.messages, HasSubstr(message));
  }
}

TEST(Ply, SeekingBackPassesOverTheHeader) {
  ScratchDirectory directory;
  write_file("p.ply",
             binary_ply(std::endian::little, 3,
                        {{1, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, 0, 0, 0}}));
  LASreaderPLY reader;
  // What opening prints is caught and dropped here. The seek to 0 further down is checked to print
  // nothing, so the header may not be announced again.
  messages_of([&] { ASSERT_TRUE(reader.open_file("p.ply")); });
  ASSERT_TRUE(reader.read_point() && reader.read_point() && reader.read_point());
  // Indices start at 0, so after three reads this goes back to the second vertex, whose x is 2.
  ASSERT_TRUE(reader.seek(1));
  ASSERT_TRUE(reader.read_point());
  EXPECT_EQ(reader.point.world(kX), 2);
  EXPECT_EQ(messages_of([&] { ASSERT_TRUE(reader.seek(0) && reader.read_point()); }), "");
  EXPECT_EQ(reader.point.world(kX), 1);
}

}  // namespace
}  // namespace quorvel
