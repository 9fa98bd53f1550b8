/*
 * Checks the LAS reader on files assembled in memory: what it accepts, refuses with an error or
 * only warns about, and what it delivers. Most tests go through read_bytes(), which writes the
 * bytes to a file and reads it under command line options, gathering points, positions, header and
 * messages. Others drive a LASreaderLAS over a memory stream or a pipe, where open() must succeed
 * before points are read. Damage is made by overwriting fields at fixed byte positions or by
 * cutting the file short.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "las/hand_made_las.h"
#include "las/las_reader.h"
#include "support/console.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

Reading read_bytes(const Bytes& file, const std::string& options = "") {
  const ScratchDirectory scratch;
  write_file("in.las", file);
  return read_input("-i in.las " + options);
}

// Takes the file by value, so the caller's bytes keep their length.
Bytes cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// One attribute descriptor of 192 bytes, with the data type in its third byte.
Bytes attribute_of_type(int data_type) { return Bytes().put<uint8_t>(0, 0, data_type).zeros(189); }

TEST(LasReader, ReadsEveryVersion) {
  for (size_t minor = 0; minor <= 4; ++minor) {
    const Reading reading = read_bytes(las_bytes(minor, 2, {record_bytes("someone", 7, {1, 2})}));
    EXPECT_EQ(reading.messages, "");
    EXPECT_THAT(reading.positions, ElementsAre(Triple{100, 200, 300}, Triple{100.5, 201, 301.5}));
    EXPECT_THAT(reading.header.payload_of({"someone", 7}), ElementsAre(1, 2));
  }
}

TEST(LasReader, TakesItsOwnRecordsOutOfTheLists) {
  // The third number has only bit 30 set, which buffered() must report as true.
  const Bytes tiling = Bytes().put<uint32_t>(3, 9, 1 << 30).put<float>(1, 2, 3, 4);
  const Bytes original = Bytes().put<int64_t>(77).zeros(120).put<double>(1, 2, 3, 4, 5, 6);
  const Reading reading = read_bytes(las_bytes(
      4, 1,
      {record_bytes("Vantorix", 20, original), record_bytes("Vantorix", 1999, {1}),
       record_bytes("Vantorix", 2000, {2})},
      {extended_record_bytes("Vantorix", 10, tiling), extended_record_bytes("x", 5, {3})}));
  const LASheader& header = reading.header;
  EXPECT_EQ(reading.points.size(), 1U);
  // Of the three records ahead of the points, one with a single byte of payload still counts: 54 +
  // 1 = 55. The tiling record is recognized although it came as an extended one, which leaves one
  // entry in evlrs.
  EXPECT_EQ(header.offset_to_point_data(), 375U + 55);
  EXPECT_EQ(header.evlrs.size(), 1U);
  EXPECT_TRUE(header.vlr_lastiling.value().buffered());
  EXPECT_EQ(header.vlr_lastiling->max_y, 4);
  EXPECT_EQ(header.vlr_lasoriginal.value().number_of_point_records, 77);
  EXPECT_EQ(header.vlr_lasoriginal->min_y, 3);
}

TEST(LasReader, RefusesDamagedHeaders) {
  // Its extended record starts at 375 + 20 = 395, so the payload length that a case below
  // overwrites is at byte 415.
  const Bytes with_evlr = las_bytes(4, 1, {}, {extended_record_bytes("x", 1, {1})});
  // A compressor record of one POINT10 item.
  const Bytes unknown_compressor = Bytes()
                                       .put<uint16_t>(4, 0)
                                       .put<uint8_t>(3, 3)
                                       .put<uint16_t>(1)
                                       .put<uint32_t>(0, 50000)
                                       .put<int64_t>(-1, -1)
                                       .put<uint16_t>(1, 6, 20, 2);
  // The numbers given to set() are byte positions in the header: 94 header size, 96 offset to the
  // points, 100 record count, 104 point format, 235 and 243 start and count of the extended
  // records. The cut at 120 falls inside the third return count, which spans bytes 119 to 122,
  // hence index 2 in the message. An offset of 4e9 leaves 4e9 - 227 = 3999999773 bytes to be read
  // as user data.
  const std::pair<Bytes, const char*> cases[] = {
      {{}, "reading header.file_signature"},
      {cut(las_bytes(2, 1), 120), "reading header.number_of_points_by_return 2"},
      {las_bytes(2, 1).set<char>(3, 'X'), "wrong file signature 'LASX'"},
      {las_bytes(2, 1).set<uint16_t>(94, 226), "header size is 226 but should be at least 227"},
      {las_bytes(2, 1).set<uint32_t>(96, 5), "offset to point data 5 is smaller than header size"},
      {las_bytes(3, 1).set<uint8_t>(25, 4), "for LAS 1.4 header_size should at least be 375"},
      {las_bytes(2, 1).set<uint32_t>(96, 4e9), "reading 3999999773 bytes of data into header.user"},
      {las_bytes(2, 0).set<uint32_t>(96, 4e9).set<uint32_t>(100, 4e9), "reading header.vlrs[0]."},
      {las_bytes(2, 1).set<uint8_t>(104, 11), "unknown point type 11 with point size 20"},
      {las_bytes(2, 1).set<uint8_t>(104, 128), "this file was compressed with an experimental"},
      {las_bytes(2, 1).set<double>(139, std::nan("")), "y scale factor or offset is not a finite"},
      {Bytes(with_evlr).set<uint32_t>(243, 4e9), "reading header.evlrs[1].reserved"},
      {Bytes(with_evlr).set<uint64_t>(235, 1e19), "reading header.evlrs[0].reserved"},
      {Bytes(with_evlr).set<uint64_t>(415, 1e18), "reading 1000000000000000000 bytes of data into"},
      {las_bytes(2, 1, {record_bytes("Vantorix", 10, {1})}),
       "record_length_after_header of VLR Vantorix (10) is 1 instead of 28"},
      {las_bytes(2, 1, {record_bytes("quenza encoded", 22204, Bytes(12))}),
       "reading chunk_size 50000"},
      {las_bytes(2, 1, {record_bytes("quenza encoded", 22204, unknown_compressor)}),
       "compressor 4 not supported (Quenza v3.3r1)\n"
       "       please upgrade to the latest release of Vantorix (with Quenza)\n"
       "       or contact Vantorix support for help\n"},
      {las_bytes(2, 1, {record_bytes("LASF_Spec", 4, attribute_of_type(10))}),
       "attributes describe 8 extra bytes but points have only 0"},
  };
  for (const auto& [file, error] : cases) {
    const Reading reading = read_bytes(file);
    EXPECT_FALSE(reading.opened) << error;
    // The error must come first, so a warning printed ahead of it fails the case too.
    EXPECT_THAT(reading.messages, StartsWith(std::string("ERROR: ") + error));
  }
}

TEST(LasReader, WarnsOfOddHeadersAndReadsOn) {
  const Bytes wkt = record_bytes("LASF_Projection", 2112, {1});
  const auto with = [](const char* user, int id, const Bytes& payload) {
    return las_bytes(2, 3, {record_bytes(user, id, payload)});
  };
  // Every case must still deliver its three points. Forty bytes cannot hold a 54-byte record
  // header, so none of the two announced records is read. Position 247 is 227 + 20, the payload
  // length of the first record, which then claims 9 bytes where 1 is left. The three-byte key
  // payload ends inside its second field, which is reported as 0. Record ids 100 and 354 stand for
  // wave packet descriptors 1 and 255, the id less 99.
  const std::pair<Bytes, const char*> cases[] = {
      {las_bytes(2, 3).set<uint8_t>(24, 2), "unknown version 2.2"},
      {las_bytes(2, 3).set<uint8_t>(25, 3), "for LAS 1.3 header_size should at least be 235"},
      {las_bytes(2, 3).set<double>(147, 0), "z scale factor is zero."},
      {las_bytes(2, 3).set<double>(179, 0), "invalid bounding box [ 100 200 300 / 0 202 303 ]"},
      {las_bytes(2, 3, {Bytes(40)}).set<uint32_t>(100, 2),
       "only 40 bytes until point block after reading 0 of 2 vlrs"},
      {with("x", 1, {1}).set<uint16_t>(247, 9), "only 1 bytes until point block when trying to"},
      {las_bytes(2, 3, {wkt, wkt}), "variable length records contain more than one WKT OGC COORD"},
      {with("LASF_Projection", 34735, {1, 0, 1}), "wrong vlr_geo_keys->key_revision: 0 != 1"},
      {with("LASF_Projection", 5, {1}), "unknown LASF_Projection VLR with record_id 5."},
      {with("LASF_Projection", 5, {}), "no payload for LASF_Projection VLR with record_id 5."},
      {with("LASF_Spec", 100, {8}), "variable length record payload for wave packet descr 1 is 1"},
      {with("LASF_Spec", 354, Bytes(26)), "bits per sample for wave packet descr 255 is 0"},
  };
  for (const auto& [file, warning] : cases) {
    const Reading reading = read_bytes(file);
    EXPECT_THAT(reading.messages, StartsWith(std::string("WARNING: ") + warning));
    EXPECT_EQ(reading.points.size(), 3U) << warning;
    EXPECT_FALSE(reading.failed) << warning;
  }
}

// Point i lies at raw (i, 2i, 3i).
TEST(LasReader, WarnsOnceOfNegativeScaleFactorsAndMirrorsTheirAxes) {
  // Positions 131 and 147 hold the X and Z scale factors. Point 1 then lies at 100 - 0.5 = 99.5
  // and 300 - 3 * 2 = 294, and comparing the whole message shows that the warning comes once.
  const Reading reading = read_bytes(las_bytes(2, 3).set<double>(131, -0.5).set<double>(147, -2));
  EXPECT_EQ(reading.messages, "WARNING: scale factors -0.5 0.5 -2 include a negative one.\n");
  EXPECT_THAT(reading.positions,
              ElementsAre(Triple{100, 200, 300}, Triple{99.5, 201, 294}, Triple{99, 202, 288}));
  EXPECT_EQ(read_bytes(las_bytes(2, 3)).messages, "");
}

TEST(LasReader, HeaderOnlyReadsNoRecordsAndDropsTheCompressionMark) {
  // 0x81 is format 1 with the top bit set as the mark of compression; the header must show plain
  // 1.
  const Bytes file =
      las_bytes(2, 1, {record_bytes("quenza encoded", 22204, {})}).set<uint8_t>(104, 0x81);
  LASreaderLAS reader;
  EXPECT_EQ(
      messages_of([&] {
        EXPECT_TRUE(reader.open(std::make_unique<MemoryByteStreamIn>(file), {.header_only = true}));
      }),
      "");
  EXPECT_EQ(reader.header.point_data_format, 1);
  EXPECT_TRUE(reader.header.vlrs.empty() && !reader.header.quenza_setup);
  EXPECT_FALSE(reader.read_point());
}

TEST(LasReader, RemembersThatPointsAreMissing) {
  // Seven whole points of 20 bytes and five bytes of the eighth.
  const Bytes truncated = cut(las_bytes(2, 10), 227 + 7 * 20 + 5);
  // Position 107 holds the 32-bit point count, raised to 10 while the file has seven points. The
  // extended record behind them takes 60 + 99 = 159 bytes, enough to pass for the three missing
  // points, so the reader has to stop where that record begins.
  const Bytes overcounted =
      las_bytes(4, 7, {}, {extended_record_bytes("x", 1, Bytes(99))}).set<uint32_t>(107, 10);
  for (const Bytes& file : {truncated, overcounted}) {
    const Reading reading = read_bytes(file);
    EXPECT_EQ(reading.points.size(), 7U);
    EXPECT_TRUE(reading.failed);
    EXPECT_EQ(reading.messages, "ERROR: 'end-of-file' after 7 of 10 points\n");
  }
}

TEST(LasReader, DamageAnywhereGivesAnErrorOrAWarningButNothingWorse) {
  const Bytes tiling = Bytes().put<uint32_t>(3, 9, 1 << 30).put<float>(1, 2, 3, 4);
  const Bytes original = Bytes().put<int64_t>(77).zeros(120).put<double>(1, 2, 3, 4, 5, 6);
  const Bytes descriptor = Bytes().put<uint8_t>(8).put<uint32_t>(10, 5).zeros(17);
  const Bytes file = las_bytes(
      4, 6,
      {record_bytes("LASF_Projection", 34735, Bytes().put<uint16_t>(1, 1, 0, 1, 2, 3, 4, 5)),
       record_bytes("LASF_Spec", 100, descriptor), record_bytes("Vantorix", 10, tiling),
       record_bytes("Vantorix", 20, original)},
      {extended_record_bytes("LASF_Projection", 2112, {1, 2}),
       extended_record_bytes("x", 1, {1, 2, 3})});
  // The fixed seed makes every run damage the same bytes, so a trial number in a failure message
  // can be reproduced.
  std::mt19937 random(7);
  for (int trial = 0; trial < 3000; ++trial) {
    Bytes damaged = file;
    const size_t at = random() % damaged.size();
    switch (trial % 3) {
      case 0: damaged[at] = static_cast<uint8_t>(random()); break;
      case 1:
        // The random shift spreads the values over all magnitudes, so small wrong counts and
        // lengths occur as well as huge ones. Nothing is changed when fewer than four bytes
        // remain.
        if (at + 4 <= damaged.size()) damaged.set<uint32_t>(at, random() >> (random() % 32));
        break;
      default: damaged.resize(at);
    }
    bool opened = false;
    bool failed = false;
    const std::string messages = messages_of([&] {
      LASreaderLAS reader;
      opened = reader.open(std::make_unique<MemoryByteStreamIn>(damaged), {});
      if (opened) {
        while (reader.read_point()) {
        }
        failed = reader.failed();
      }
    });
    // Harmless damage may go without a message, but a failed open or an early end of the points
    // must have printed an error.
    if (!opened || failed) {
      ASSERT_THAT(messages, HasSubstr("ERROR: ")) << trial;
    }
  }
}

TEST(LasReader, SeeksInAFileButNotInAPipe) {
  const Bytes file = las_bytes(4, 5, {}, {extended_record_bytes("x", 1, {1})});
  LASreaderLAS reader;
  ASSERT_TRUE(reader.open(std::make_unique<MemoryByteStreamIn>(file), {}));
  // Goes to the last point, back to the first and then forward, so that seeking is tried in both
  // directions.
  for (const int index : {4, 0, 2}) {
    ASSERT_TRUE(reader.seek(index) && reader.read_point());
    EXPECT_EQ(reader.point.X, index);
  }
  EXPECT_FALSE(reader.seek(5));

  File::Pipe pipe = File::create_pipe().value();
  // The whole file is written before anything reads from the pipe, so it has to fit in the pipe's
  // buffer; it is only 375 + 100 + 61 = 536 bytes long.
  ASSERT_TRUE(pipe.write_end.write(file));
  auto stream = std::make_unique<FileByteStreamIn>(std::move(pipe.read_end));
  EXPECT_EQ(messages_of([&] { EXPECT_TRUE(reader.open(std::move(stream), {})); }),
            "WARNING: LAS 1.4 file has 1 EVLRs but stream is not seekable ...\n");
  // A refused seek must not move the reader: all five points still follow.
  EXPECT_FALSE(reader.seek(3));
  EXPECT_EQ(read_all(reader).size(), 5U);
}

TEST(LasReader, DeliversPointsUnderOtherScaleFactorsAndOffsets) {
  // Each case gives the raw coordinates of point 1, which lies at (100.5, 201, 301.5). Results are
  // rounded: 1.5 / 2 = 0.75 gives 1, and (100.5 - 101.25) / 0.5 = -1.5 gives -2. The automatic
  // offsets depend on the scale: at 0.5 they come out as 0, since 100.5 / 0.5 = 201, but at 1e-6
  // they are 100, 200 and 300, since 0.5 / 1e-6 = 500000.
  const std::pair<const char*, std::array<int32_t, 3>> cases[] = {
      {"-rescale 0.1 0.25 2", {5, 4, 1}},
      {"-rescale_z 0.01", {1, 2, 150}},
      {"-reoffset 101.25 0 300", {-2, 402, 3}},
      {"-rescale_xy 0.1 0.1 -reoffset 90 200 0", {105, 10, 603}},
      {"-auto_reoffset", {201, 402, 603}},
      {"-rescale 1e-6 1e-6 1e-6 -auto_reoffset", {500000, 1000000, 1500000}},
  };
  for (const auto& [options, raw] : cases) {
    const LASpointRecord point = read_bytes(las_bytes(2, 2), options).points.at(1);
    EXPECT_EQ((std::array{point.X, point.Y, point.Z}), raw) << options;
  }
}

TEST(LasReader, CoordinateThatNoLongerFitsEndsThePoints) {
  // Raw Z is 1.5 * i / 2e-9, or 750 million times i. Point 2 gives 1.5 billion, which fits in 32
  // bits, but point 3 at 304.5 gives 2.25 billion, above the limit of 2147483647. The header's
  // max_z of 306 is past it too, hence the warning before any point is read.
  const Reading reading = read_bytes(las_bytes(2, 5), "-rescale_z 2e-9");
  EXPECT_THAT(reading.messages,
              StartsWith("WARNING: rescaling from 0.5 to 2e-09 causes LAS integer "
                         "overflow for max_z\nERROR: z coordinate 304.5"));
  EXPECT_EQ(reading.points.size(), 3U);
  EXPECT_TRUE(reading.failed);
  EXPECT_THAT(read_bytes(las_bytes(2, 1), "-rescale_z 1 -reoffset 0 0 1e10").messages,
              HasSubstr("rescaling from 0.5 to 1 and reoffsetting from 300 to 1e+10 causes"));
}

}  // namespace
}  // namespace quorvel
