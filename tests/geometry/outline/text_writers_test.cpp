#include <gtest/gtest.h>

#include <memory>

#include "geometry/outline/kml_writer.h"
#include "geometry/outline/txt_writer.h"
#include "geometry/outline/wkt_writer.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using Ring = std::vector<std::array<float, 3>>;
const Ring kRing = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 0, 0}};

void write_ring(LINEwriter& writer, const Ring& ring) {
  for (const auto& [x, y, z] : ring) ASSERT_TRUE(writer.add_vertex(x, y, z));
  ASSERT_TRUE(writer.end_polyline());
}

TEST(TXTwriter, WritesAVertexALineAndAHashAfterEachPolyline) {
  ScratchDirectory directory;
  TXTwriter writer;
  ASSERT_TRUE(writer.open("ring.txt"));
  writer.set_ignore_z(true);
  writer.set_offset(1000, 2000, 0);
  write_ring(writer, kRing);
  writer.set_ignore_z(false);
  ASSERT_TRUE(writer.add_vertex(0.5F, 0.25F, 1.5F));
  ASSERT_TRUE(writer.add_segment(1, 2, 3, 4, 5, 6));
  ASSERT_TRUE(writer.close());  // Ends the open polyline.
  EXPECT_EQ(read_text("ring.txt"),
            "1000,2000\n1005,2000\n1005,2005\n1000,2000\n#\n"
            "1000.5,2000.25,1.5\n1001,2002,3,1004,2005,6\n#\n");
  EXPECT_EQ(writer.polyline_count(), 2);
}

TEST(WKTwriter, WritesEachPolylineAsAPolygon) {
  ScratchDirectory directory;
  WKTwriter writer;
  ASSERT_TRUE(writer.open("ring.wkt"));
  writer.set_offset(1000, 2000, 0);
  write_ring(writer, kRing);
  ASSERT_TRUE(writer.add_vertex(0.125F, 0, 7));
  ASSERT_TRUE(writer.add_segment(1, 2, 3, 4, 5, 6));
  ASSERT_TRUE(writer.add_segment(0, 0, 0, 1, 1, 1));
  ASSERT_TRUE(writer.add_vertex(1, 1, 0));
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(read_text("ring.wkt"),
            "POLYGON((1000 2000, 1005 2000, 1005 2005, 1000 2000))\n"
            "POLYGON((1000.125 2000))\n"
            "LINESTRING(1001 2002, 1004 2005)LINESTRING(1000 2000, 1001 2001)"
            "POLYGON((1001 2001))\n");
}

TEST(LINEwriter, LargeOffsetsKeepTheFractionOfAVertex) {
  ScratchDirectory directory;
  for (const bool wkt : {false, true}) {
    std::unique_ptr<LINEwriter> writer;
    if (wkt) {
      auto w = std::make_unique<WKTwriter>();
      ASSERT_TRUE(w->open("big.txt"));
      writer = std::move(w);
    } else {
      auto w = std::make_unique<TXTwriter>();
      ASSERT_TRUE(w->open("big.txt"));
      writer = std::move(w);
    }
    writer->set_ignore_z(true);
    writer->set_offset(500000, 4000000, 0);
    ASSERT_TRUE(writer->add_vertex(0.5F, 0.25F, 0));
    writer.reset();  // Closes.
    EXPECT_EQ(read_text("big.txt"),
              wkt ? "POLYGON((500000.5 4000000.25))\n" : "500000.5,4000000.25\n#\n");
  }
}

TEST(TextWriters, ReportAFileTheyCannotCreate) {
  ScratchDirectory directory;
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(TXTwriter().open("no/such.txt")); }),
            "ERROR: cannot open file 'no/such.txt'\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(WKTwriter().open("no/such.wkt")); }),
            "ERROR: cannot open WKT file 'no/such.wkt'\n");
  EXPECT_EQ(messages_of([] { EXPECT_FALSE(KMLwriter().open("no/such.kml", false)); }),
            "ERROR: cannot open KML file 'no/such.kml'\n");
}

TEST(TextWriters, ReportAFailedWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TXTwriter writer;
  ASSERT_TRUE(writer.open("/dev/full"));
  writer.add_vertex(1, 2, 3);
  bool closed = true;
  const std::string messages = messages_of([&] { closed = writer.close(); });
  EXPECT_FALSE(closed);
  EXPECT_EQ(messages.rfind("ERROR: cannot write to '/dev/full'", 0), 0U) << messages;
}

const char* const kHeader =
    "<kml>\n"
    " <Document>\n";
const char* const kBalloonStyle =
    "  <Style id=\"no_dd\">\n"
    "    <BalloonStyle>\n"
    "      <text>$[name]<br/>$[description]</text>\n"
    "    </BalloonStyle>\n"
    "  </Style>\n";
const char* const kLineStyles =
    "  <Style id=\"yellow\">\n"
    "   <LineStyle>\n"
    "   <color>ff00ffff</color>\n"
    "   <width>1</width>\n"
    "   </LineStyle>\n"
    "  </Style>\n"
    "  <Style id=\"red\">\n"
    "   <LineStyle>\n"
    "   <color>ffff0000</color>\n"
    "   <width>2</width>\n"
    "   </LineStyle>\n"
    "  </Style>\n"
    "  <Style id=\"green\">\n"
    "   <LineStyle>\n"
    "   <color>ff00ff00</color>\n"
    "   <width>1</width>\n"
    "   </LineStyle>\n"
    "  </Style>\n";
const char* const kPlacemark =
    "  <Placemark>\n"
    "  <styleUrl>#yellow</styleUrl>\n"
    "   <MultiGeometry>\n";
const char* const kPlacemarkEnd =
    "   </MultiGeometry>\n"
    "  </Placemark>\n";
const char* const kEnd =
    " </Document>\n"
    "</kml>\n";

std::string line_string(const std::string& coordinates, bool absolute = false) {
  return std::string("    <LineString>\n") +
         (absolute ? "    <altitudeMode>absolute</altitudeMode>\n" : "") + "     <coordinates>\n" +
         coordinates + "     </coordinates>\n    </LineString>\n";
}

TEST(KMLwriter, WritesLineStringsInPlacemarks) {
  ScratchDirectory directory;
  const std::string first = line_string(
      "101.00000000,202.00000000,3.50\n"
      "102.00000000,203.00000000,4.50\n");
  const std::string second = line_string("105.00000000,200.00000000,0.50\n");
  const std::string segment = line_string(
      "100.00000000,200.00000000,0.50\n"
      "101.00000000,201.00000000,1.50\n");
  const auto write = [](KMLwriter& kml) {
    kml.set_offset(100, 200, 0);
    kml.set_z_offset(0.5F);
    kml.add_vertex(1, 2, 3);
    kml.add_vertex(2, 3, 4);
    kml.end_polyline();
    kml.add_vertex(5, 0, 0);
    kml.add_segment(0, 0, 0, 1, 1, 1);
  };
  for (const bool per_polyline : {false, true}) {
    KMLwriter kml;
    ASSERT_TRUE(kml.open("out.kml", per_polyline));
    write(kml);
    ASSERT_TRUE(kml.close());
    if (per_polyline) {
      EXPECT_EQ(read_text("out.kml"), std::string(kHeader) + kBalloonStyle + kLineStyles +
                                          kPlacemark + first + kPlacemarkEnd + kPlacemark + second +
                                          kPlacemarkEnd + kPlacemark + segment + kPlacemarkEnd +
                                          kEnd);
    } else {
      EXPECT_EQ(read_text("out.kml"), std::string(kHeader) + kLineStyles + kPlacemark + first +
                                          second + segment + kPlacemarkEnd + kEnd);
    }
  }
}

TEST(KMLwriter, ClosedRightAfterOpeningHasNoPlacemark) {
  ScratchDirectory directory;
  KMLwriter kml;
  ASSERT_TRUE(kml.open("empty.kml", false));
  ASSERT_TRUE(kml.close());
  EXPECT_EQ(read_text("empty.kml"), std::string(kHeader) + kLineStyles + kEnd);
}

TEST(KMLwriter, WithoutClampingEveryLineStringIsAbsolute) {
  ScratchDirectory directory;
  {
    KMLwriter kml;
    ASSERT_TRUE(kml.open("absolute.kml", false));
    kml.set_clamp_to_ground(false);
    kml.add_segment(0, 0, 0, 1, 1, 1);
    kml.add_vertex(2, 2, 2);
  }
  EXPECT_EQ(read_text("absolute.kml"),
            std::string(kHeader) + kLineStyles + kPlacemark +
                line_string("0.00000000,0.00000000,0.00\n1.00000000,1.00000000,1.00\n", true) +
                line_string("2.00000000,2.00000000,2.00\n", true) + kPlacemarkEnd + kEnd);
}

}  // namespace
}  // namespace quorvel
