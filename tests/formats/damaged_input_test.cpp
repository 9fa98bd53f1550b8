/*
 * Builds a small sound file of each of eight formats, then damages each 40 times and reads it. The
 * text, terrasolid and QFIT files come from the library's own writers, the grids and the PLY file
 * are laid out by hand, and ogr2ogr, which must be installed, makes the shapefile. A read may fail
 * or be refused; apart from one limit on the number of points, the test asks only that the process
 * survives.
 */
#include <gtest/gtest.h>

#include "open/output_opener.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"
#include "support/random.h"

namespace quorvel {
namespace {

// Files of every format, each cut short and with bytes changed at random, are read to their end
// or refused, and never harm the process: the sanitizers watch.
TEST(DamagedInput, EveryFormatEndsOrRefusesCleanly) {
  ScratchDirectory directory;
  write_las("p.las", header_for(3), 200, [](size_t i, LASpointRecord& point) {
    point.X = static_cast<int32_t>(i * 37 % 1000);
    point.Y = static_cast<int32_t>(i * 11 % 500);
    point.Z = static_cast<int32_t>(i);
    point.gps_time = static_cast<double>(i);
  });
  const Reading las = read_input("-i p.las");
  for (const char* name : {"p.bin", "p.qi", "p.txt"}) {
    LASoutputOpener output;
    output.set_file_name(name);
    std::unique_ptr<LASwriter> writer = output.open(las.header);
    ASSERT_TRUE(writer);
    for (LASpointRecord point : las.points) {
      // Ties the copy to a header that outlives the loop, as its raw integers mean nothing without
      // scale factors and offsets.
      point.scale_offset = &las.header;
      writer->write_point(point);
    }
    ASSERT_TRUE(writer->close(true));
  }
  write_file("p.asc",
             "ncols 4\nnrows 3\nxllcenter 0\nyllcenter 0\ncellsize 1\n"
             "1 2 3 4\n5 6 7 8\n9 10 11 12\n");
  // The .hdr file describes p.bil and is never damaged itself; the same goes for the files that
  // ogr2ogr puts beside p.shp.
  write_file("p.hdr", "ncols 4\nnrows 3\nnbands 1\nnbits 32\npixeltype float\n");
  write_file("p.bil", Bytes().put<float>(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12));
  Bytes dtm;
  dtm.text("PLANS-PC BINARY .DTM", 21).zeros(61).put<float>(3.1F);
  // The header adds up to 200 bytes: 21 + 61 + 4 above, 56 + 8 + 14 here and 36 zeros below. The
  // 12 heights follow.
  dtm.put<double>(0, 0, 0, 0, 0, 1, 1).put<int32_t>(3, 4).put<int16_t>(1, 1, 2, 2, 17, 2, 0);
  dtm.zeros(36).put<float>(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  write_file("p.dtm", dtm);
  Bytes ply;
  ply.text(
      "ply\nformat binary_little_endian 1.0\nelement vertex 12\nproperty float x\n"
      "property float y\nproperty float z\nproperty uchar red\nend_header\n");
  for (int i = 0; i < 12; ++i) ply.put<float>(i, 2 * i, 3 * i).put<uint8_t>(i);
  write_file("p.ply", ply);
  write_file("p.csv", "x,y,z\n1,2,3\n4,5,6\n7,8,9\n");
  ASSERT_EQ(run("ogr2ogr -f 'ESRI Shapefile' p.shp p.csv -oo X_POSSIBLE_NAMES=x "
                "-oo Y_POSSIBLE_NAMES=y -oo Z_POSSIBLE_NAMES=z")
                .exit_code,
            0);

  // The fixed seed makes each run produce the same damage, so a failure can be repeated.
  Random random(20190319);
  for (const char* name : {"p.bin", "p.qi", "p.txt", "p.asc", "p.bil", "p.dtm", "p.ply", "p.shp"}) {
    const Bytes original = read_file(name);
    for (int trial = 0; trial < 40; ++trial) {
      Bytes damaged = original;
      // The new length runs from 0 to the full size, hence the + 1. An empty file has no byte to
      // change, which the loop below checks for.
      damaged.resize(random.below(static_cast<uint32_t>(original.size()) + 1));
      for (int change = 0; change < 3 && !damaged.empty(); ++change) {
        damaged[random.below(static_cast<uint32_t>(damaged.size()))] =
            static_cast<uint8_t>(random());
      }
      write_file(name, damaged);
      const Reading reading = read_input(std::string("-i ") + name);
      // Only a shortened file that opened is held to the 200 points of the source. The others are
      // merely read to their end.
      if (damaged.size() < original.size() && reading.opened) {
        EXPECT_LE(reading.points.size(), las.points.size()) << name;
      }
    }
    write_file(name, original);
  }
}

}  // namespace
}  // namespace quorvel
