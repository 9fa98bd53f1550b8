/*
 * Sends random point records through the LAZ writing classes into memory and checks what comes
 * back, as packed records or as exact bytes of the file. random_records makes the records;
 * write_laz and read_laz carry them through a whole file with LASwriterLAS and LASreaderLAS, while
 * Layout and write_records drive PointRecordWriter alone, so that those streams begin with the
 * 8-byte position of the chunk table. Points are compared in packed form, so bit patterns count
 * and not just values. OneWayStream plays an output that cannot go back, which moves the table
 * position to the last 8 bytes.
 */
#include <gtest/gtest.h>

#include "las/chunk_table.h"
#include "las/las_reader.h"
#include "las/las_writer.h"
#include "las/point_record_reader.h"
#include "las/point_record_writer.h"
#include "point/raw_items.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"
#include "support/random.h"

namespace quorvel {
namespace {

// Points whose fields change now and then, jump sometimes, and whose times come from four flight
// lines far apart.
std::vector<Bytes> random_records(const LASpointRecord& layout, size_t count, uint32_t seed) {
  Random random(seed);
  // The point starts as a copy of layout, so it carries the items and the record size, and it
  // lives across the loop: each record differs from the one before by a few changes, which is what
  // delta coding works on.
  LASpointRecord point = layout;
  std::vector<Bytes> records;
  std::array<double, 5> line_times{1e5, 3e8, -2e9, 4.5e8, 7.25};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t change = random();
    point.X += static_cast<int32_t>(random.below(200)) - 100;
    if (change % 50 == 0) point.X = static_cast<int32_t>(random());
    point.Y += static_cast<int32_t>(random.below(9)) - 4;
    // One record in three gets a wholly random Z; otherwise Z climbs by 0 to 6.
    point.Z = random.below(3) == 0 ? static_cast<int32_t>(random())
                                   : point.Z + static_cast<int32_t>(random.below(7));
    if (change % 3 == 0) point.intensity = static_cast<uint16_t>(random());
    if (change % 5 == 0) {
      point.number_of_returns = random.below(8) & 7;
      point.return_number = random.below(8) & 7;
      point.scan_direction_flag = random.below(2) & 1;
    }
    if (change % 7 == 0) point.classification = random.below(32) & 31;
    if (change % 11 == 0) point.scan_angle_rank = static_cast<int8_t>(random());
    if (change % 13 == 0) point.user_data = static_cast<uint8_t>(random());
    if (change % 17 == 0) point.point_source_ID = static_cast<uint16_t>(random());
    // Three times in four the inner draw gives 1, and below(1) can only pick index 0, so most
    // times go on along the first sequence. The fourth time any of the five may be picked, which
    // makes the time jump far and later return.
    double& time = line_times[random.below(random.below(4) == 0 ? 5 : 1)];
    // A quarter of the steps are 0, so equal times follow each other; the rest are at most 999 *
    // 1e-5 seconds.
    time += random.below(4) == 0 ? 0 : random.below(1000) * 1e-5;
    point.gps_time = time;
    // Negative zero goes into the point but not into line_times, so the sequence resumes
    // afterwards. It equals 0.0 as a number and differs in its sign bit, which the comparison of
    // packed bytes would notice.
    if (change % 19 == 0) point.gps_time = -0.0;
    for (uint16_t& channel : point.rgb) {
      if (random.below(4) == 0) channel = static_cast<uint16_t>(random.below(2) ? random() : 9);
    }
    if (change % 2 == 0) {
      point.wave_packet[0] = static_cast<uint8_t>(random.below(3));
      // The packet's fields are not aligned: byte 0 is the descriptor index, bytes 1 to 8 the
      // offset, 9 to 12 the size, and 13 to 28 the remaining floats. Hence load and store instead
      // of a cast pointer.
      uint64_t offset = load<uint64_t>(&point.wave_packet[1]);
      const uint32_t size = load<uint32_t>(&point.wave_packet[9]);
      const uint32_t kind = random.below(4);
      // The four kinds are an unchanged offset, one that follows directly on the previous packet,
      // a small step from the old offset, and a random one whose upper 32 bits the next line fills
      // in. The arithmetic is unsigned, so 0 - 77 wraps around and is well defined.
      offset = kind == 0 ? offset : kind == 1 ? offset + size : kind == 2 ? offset - 77 : random();
      store(&point.wave_packet[1], offset | (kind == 3 ? uint64_t{random()} << 32 : 0));
      store(&point.wave_packet[9], random.below(2) ? size : random());
      for (size_t at = 13; at < 29; ++at) {
        if (random.below(3) == 0) point.wave_packet[at] = static_cast<uint8_t>(random());
      }
    }
    for (uint8_t& byte : point.extra_bytes) {
      if (random.below(3) == 0) byte = static_cast<uint8_t>(random());
    }
    Bytes& record = records.emplace_back(point.total_point_size);
    pack_record(point.items, point, record.data());
  }
  return records;
}

// Unpacks each record into one reused point and writes that. The bytes are copied out after close,
// since the chunk table follows the points. EXPECT is used because ASSERT needs a function that
// returns void.
Bytes write_laz(const LASheader& header, const std::vector<Bytes>& records,
                const LASwriteOptions& options) {
  LASpointRecord point;
  EXPECT_TRUE(header.init_point(point));
  MemoryByteStreamOut out;
  LASwriterLAS writer;
  EXPECT_TRUE(writer.open(out, header, options));
  for (const Bytes& record : records) {
    unpack_record(point.items, record.data(), point);
    writer.write_point(point);
  }
  EXPECT_TRUE(writer.close(true));
  return Bytes(out.data().begin(), out.data().end());
}

// Gives the points of a file as packed records, in the form random_records makes, so that both
// lists can be compared directly.
std::vector<Bytes> read_laz(const Bytes& file) {
  LASreaderLAS reader;
  EXPECT_TRUE(reader.open(std::make_unique<MemoryByteStreamIn>(file), {}));
  std::vector<LASitem> items = reader.point.items;
  std::vector<Bytes> records;
  while (reader.read_point()) {
    pack_record(items, reader.point, records.emplace_back(record_size(items)).data());
  }
  // read_point returns false at the end as well as on an error; failed() tells the two apart.
  EXPECT_FALSE(reader.failed());
  return records;
}

TEST(LazWriter, EveryPointwiseCodecReadsBackWhatItWrote) {
  for (const uint8_t point_type :
       {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{3}, uint8_t{4}, uint8_t{5}}) {
    for (const uint16_t version : {uint16_t{1}, uint16_t{2}}) {
      SCOPED_TRACE(testing::Message() << "format " << int{point_type} << " version " << version);
      const LASheader header = header_for(point_type, 3);
      LASpointRecord layout;
      ASSERT_TRUE(header.init_point(layout));
      const std::vector<Bytes> records = random_records(layout, 3000, point_type + version);
      // 3000 points in chunks of 1000 make three chunks, so the codecs also have to start afresh
      // in the middle of the file.
      const LASwriteOptions options{.compressor = Compressor::kPointwiseChunked,
                                    .requested_version = version,
                                    .chunk_size = 1000};
      const Bytes file = write_laz(header, records, options);
      // Without this check, a writer that stored the points uncompressed would pass the round trip
      // too.
      EXPECT_LT(file.size(), records.size() * records[0].size());
      const std::vector<Bytes> read = read_laz(file);
      ASSERT_EQ(read.size(), records.size());
      for (size_t i = 0; i < records.size(); ++i) ASSERT_EQ(read[i], records[i]) << "point " << i;
    }
  }
}

// Hides that the memory can seek.
class OneWayStream final : public ByteStreamOut {
 public:
  // Writing and tell pass through to the memory, so the writer can still learn where the table
  // begins; it just cannot return to the start to note it there.
  bool write_bytes(std::span<const uint8_t> bytes) override { return memory.write_bytes(bytes); }
  bool can_seek() const override { return false; }
  int64_t tell() const override { return memory.tell(); }
  bool seek(int64_t /*position*/) override { return false; }
  bool seek_to_end() override { return false; }

  MemoryByteStreamOut memory;
};

// A 28-byte record of 20 bytes of POINT10 and 8 of GPSTIME11, with the compressor setup and a
// point that fits it. A chunk size of 0 stands for chunks of varying size, which the caller ends
// itself.
struct Layout {
  std::vector<LASitem> items{{LASitem::POINT10, 20, 2}, {LASitem::GPSTIME11, 8, 2}};
  QuenzaSetup setup;
  LASpointRecord point;

  explicit Layout(uint32_t chunk_size) {
    EXPECT_TRUE(setup.setup(items, Compressor::kPointwiseChunked));
    // Assigned after setup.setup, so that these values hold whatever that call put there.
    setup.chunk_size = chunk_size;
    setup.items = items;
    EXPECT_TRUE(point.init_for_items(nullptr, items));
  }
};

// Writes the records; the chunks of varying size end after the points given.
Bytes write_records(ByteStreamOut& out, Layout& layout, const std::vector<Bytes>& records,
                    const std::vector<size_t>& chunk_ends = {}) {
  PointRecordWriter writer;
  EXPECT_TRUE(writer.setup(layout.setup.items, &layout.setup));
  EXPECT_TRUE(writer.init(out));
  for (size_t i = 0; i < records.size(); ++i) {
    unpack_record(layout.items, records[i].data(), layout.point);
    EXPECT_TRUE(writer.write_point(layout.point));
    // chunk_ends counts points, not indices: an end of 7 closes the chunk once the point with
    // index 6 is written. The last chunk needs no entry, as done() finishes it.
    if (std::ranges::count(chunk_ends, i + 1) != 0) {
      EXPECT_TRUE(writer.end_chunk());
    }
  }
  EXPECT_TRUE(writer.done());
  return {};
}

// A reader finds the chunk table through the last 8 bytes of a stream whose writer could not seek
// back, so the extended records, whose place the header cannot know, are left out.
TEST(LazWriter, OnAStreamThatCannotSeekTheTablePositionComesLast) {
  // Format 1 takes the pointwise codecs and format 6 the layered ones, so both kinds of chunk are
  // written to a one-way stream.
  for (const uint8_t point_type : {uint8_t{1}, uint8_t{6}}) {
    LASheader header = header_for(point_type);
    header.version_minor = 4;
    LASevlrRecord record;
    record.user_id = FixedText<16>("check");
    record.data = {9, 8, 7};
    header.evlrs.push_back(record);
    LASpointRecord layout;
    ASSERT_TRUE(header.init_point(layout));
    const std::vector<Bytes> records = random_records(layout, 250, point_type);
    // The 32-bit count stays 0 for formats 6 and up, whose count is in the 64-bit field. Both are
    // set before opening, because the header cannot be revisited on this stream.
    header.number_of_point_records = point_type < 6 ? 250 : 0;
    header.extended_number_of_point_records = 250;
    OneWayStream out;
    const std::string messages = messages_of([&] {
      LASwriterLAS writer;
      ASSERT_TRUE(writer.open(out, header,
                              {.compressor = point_type < 6 ? Compressor::kPointwiseChunked
                                                            : Compressor::kLayeredChunked,
                               .chunk_size = 100}));
      LASpointRecord point = layout;
      for (const Bytes& record_bytes : records) {
        unpack_record(point.items, record_bytes.data(), point);
        writer.write_point(point);
      }
      EXPECT_TRUE(writer.close(true));
    });
    EXPECT_EQ(messages,
              "WARNING: stream not seekable. leaving out 1 extended variable length record.\n");
    const Bytes file(out.memory.data().begin(), out.memory.data().end());
    // In a LAS 1.4 header the number of extended records is at byte 243. It has to be 0, or a
    // reader would look for records that were left out.
    EXPECT_EQ(file.get<uint32_t>(243), 0U) << "extended records announced";
    LASreaderLAS reader;
    ASSERT_TRUE(reader.open(std::make_unique<MemoryByteStreamIn>(file), {}));
    EXPECT_TRUE(reader.header.evlrs.empty());
    size_t count = 0;
    while (reader.read_point()) {
      Bytes read(record_size(reader.point.items));
      pack_record(reader.point.items, reader.point, read.data());
      // at() throws if the reader delivers more points than were written, where plain indexing
      // would run past the end.
      ASSERT_EQ(read, records.at(count)) << "point " << count;
      ++count;
    }
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(count, records.size());
  }
}

TEST(LazWriter, ChunksOfFixedAndVaryingSizeAreTabledAndSought) {
  struct Case {
    uint32_t chunk_size;
    std::vector<size_t> chunk_ends;
    std::vector<int64_t> totals;  // Empty for fixed sizes.
    size_t chunks;
  };
  // With 120 points, a fixed size of 50 gives chunks of 50, 50 and 20. The ends 7, 8, 10 and 50
  // give chunks of 7, 1, 2, 40 and 70 points, and their running totals are what the table must
  // return.
  for (const Case& c : {Case{50, {}, {}, 3}, Case{0, {7, 8, 10, 50}, {0, 7, 8, 10, 50, 120}, 5}}) {
    Layout layout(c.chunk_size);
    const std::vector<Bytes> records = random_records(layout.point, 120, 9);
    MemoryByteStreamOut out;
    write_records(out, layout, records, c.chunk_ends);
    const Bytes file(out.data().begin(), out.data().end());

    MemoryByteStreamIn in(file);
    // The first chunk begins at byte 8, behind the table position, and 28 is the record size.
    const ChunkTable table = read_chunk_table(in, file.get<int64_t>(0), 8, c.chunk_size == 0, 28);
    EXPECT_TRUE(table.complete);
    // There is one start more than there are chunks: the last entry is where the final chunk ends,
    // which is where the table begins.
    EXPECT_EQ(table.starts.size(), c.chunks + 1);
    EXPECT_EQ(table.starts.back(), file.get<int64_t>(0));
    EXPECT_EQ(table.totals, c.totals);

    // Reading the table has moved the stream, and the reader expects to begin at the table
    // position.
    ASSERT_TRUE(in.seek(0));
    PointRecordReader reader(LAYER_ALL);
    ASSERT_TRUE(reader.setup(layout.setup.items, &layout.setup));
    reader.init(in);
    int64_t current = 0;
    // The targets go forward, backward and nowhere (after 0 is read, current is already 1). They
    // hit both sides of chunk borders: 7, 8, 10 and 50 begin a chunk in the varying case, 6, 9 and
    // 49 end one. For fixed sizes, 49 and 50 lie on either side of the first border.
    for (const int64_t target : {0, 1, 119, 7, 8, 9, 6, 10, 50, 49, 0, 60, 51}) {
      ASSERT_TRUE(reader.seek(current, target)) << target;
      ASSERT_TRUE(reader.read(layout.point)) << target;
      current = target + 1;
      Bytes record(28);
      pack_record(layout.items, layout.point, record.data());
      EXPECT_EQ(record, records[static_cast<size_t>(target)]) << target;
    }
    if (c.chunk_size == 0) {
      // More points than the chunks hold.
      ASSERT_TRUE(reader.seek(current, 119));
      ASSERT_TRUE(reader.read(layout.point));
      EXPECT_FALSE(reader.read(layout.point));
      // The five chunks have indices 0 to 4 and end with point 119, so the next read asks for
      // index 5.
      EXPECT_EQ(reader.last_error(), "end-of-file during chunk with index 5");
    }
  }
}

TEST(LazWriter, StreamThatCannotSeekGetsTheTablePositionAtTheEnd) {
  Layout layout(50);
  const std::vector<Bytes> records = random_records(layout.point, 120, 4);
  OneWayStream out;
  write_records(out, layout, records);
  const Bytes file(out.memory.data().begin(), out.memory.data().end());
  // -1 in the place of the table position tells the reader to look for it in the last 8 bytes.
  EXPECT_EQ(file.get<int64_t>(0), -1);
  const auto table = file.get<int64_t>(file.size() - 8);
  EXPECT_EQ(file.get<uint32_t>(static_cast<size_t>(table)), 0U);      // Version.
  EXPECT_EQ(file.get<uint32_t>(static_cast<size_t>(table) + 4), 3U);  // Chunks.

  MemoryByteStreamIn in(file);
  PointRecordReader reader(LAYER_ALL);
  ASSERT_TRUE(reader.setup(layout.setup.items, &layout.setup));
  reader.init(in);
  // Point 101 is the second point of the third chunk, so reaching it directly depends on the table
  // found through the end of the stream.
  ASSERT_TRUE(reader.seek(0, 101));
  ASSERT_TRUE(reader.read(layout.point));
  Bytes record(28);
  pack_record(layout.items, layout.point, record.data());
  EXPECT_EQ(record, records[101]);
}

TEST(LazWriter, AddsTheCompressorRecordAfterTheOthers) {
  LASheader header = header_for(1);
  ASSERT_TRUE(header.add_vlr({"someone", 1}, Bytes(10)));
  const Bytes file = write_laz(header, {Bytes(28)}, {.compressor = Compressor::kPointwiseChunked});
  // The points start behind the 227-byte header, the first record (54 bytes of record header and
  // 10 of data) and the compressor record: another 54, then 34 of fixed fields and 6 for each of
  // the two items.
  EXPECT_EQ(file.get<uint32_t>(96), 227U + 64 + 54 + 34 + 12);
  EXPECT_EQ(file.get<uint32_t>(100), 2U);
  // Point format 1 with the top bit set, which marks compressed points.
  EXPECT_EQ(file.get<uint8_t>(104), 0x81);
  const Bytes record(file.begin() + 227 + 64, file.begin() + 227 + 64 + 54 + 46);
  Bytes expected =
      Bytes().put<uint16_t>(0xAABB).text("quenza encoded", 16).put<uint16_t>(22204, 46);
  expected.text("by Quenza of Vantorix (190319)", 32);
  expected.put<uint16_t>(2, 0).put<uint8_t>(3, 3).put<uint16_t>(1).put<uint32_t>(0, 50000);
  // The final numbers are the item count 2, then type, size and version of each item: 6, 20, 2 and
  // 7, 8, 2, in line with the 20 and 8 bytes of format 1.
  expected.put<int64_t>(-1, -1).put<uint16_t>(2, 6, 20, 2, 7, 8, 2);
  EXPECT_EQ(record, expected);
}

TEST(LazWriter, RefusesCompressionThatThePointFormatCannotHave) {
  struct Case {
    uint8_t point_type;
    LASwriteOptions options;
    const char* message;
  };
  const Case cases[] = {
      {6,
       {.compressor = Compressor::kPointwiseChunked},
       "ERROR: point type 6 requires using \"native LAS 1.4 extension\" of Quenza\n"},
      {8,
       {.compressor = Compressor::kPointwise},
       "ERROR: point type 8 requires using \"native LAS 1.4 extension\" of Quenza\n"},
      {1,
       {.compressor = Compressor::kPointwiseChunked, .chunk_size = 0},
       "ERROR: adaptive chunking is depricated for point type 1.\n"
       "       only available for new LAS 1.4 point types 6 or higher.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    MemoryByteStreamOut out;
    LASwriterLAS writer;
    const LASheader header = header_for(c.point_type);
    EXPECT_EQ(messages_of([&] { EXPECT_FALSE(writer.open(out, header, c.options)); }), c.message);
    // The refusal must come before the first byte is written, so that no partial file is left.
    EXPECT_EQ(out.tell(), 0);
  }
}

TEST(LazWriter, ExtendedRecordsFollowTheChunkTable) {
  LASheader header = header_for(3);
  header.version_minor = 4;
  LASevlrRecord record;
  record.user_id = FixedText<16>("someone");
  record.record_id = 5;
  record.data = {1, 2, 3};
  header.evlrs.push_back(record);
  LASpointRecord layout;
  ASSERT_TRUE(header.init_point(layout));
  const std::vector<Bytes> records = random_records(layout, 300, 8);
  const Bytes file =
      write_laz(header, records, {.compressor = Compressor::kPointwiseChunked, .chunk_size = 100});
  // The points must still read back with extended records behind the table.
  EXPECT_EQ(read_laz(file), records);
  LASreaderLAS reader;
  ASSERT_TRUE(reader.open(std::make_unique<MemoryByteStreamIn>(file), {}));
  ASSERT_EQ(reader.header.evlrs.size(), 1U);
  EXPECT_EQ(reader.header.evlrs[0].data, record.data);
}

TEST(LazWriter, EmptyChunksAreNeverWritten) {
  Layout layout(0);
  const std::vector<Bytes> records = random_records(layout.point, 3, 4);
  MemoryByteStreamOut out;
  PointRecordWriter writer;
  ASSERT_TRUE(writer.setup(layout.setup.items, &layout.setup));
  ASSERT_TRUE(writer.init(out));
  // Ending a chunk before the first point succeeds without adding a table entry, and so does the
  // second of two ends in a row below. Of three calls, only the one that follows a point counts.
  EXPECT_TRUE(writer.end_chunk());
  unpack_record(layout.items, records[0].data(), layout.point);
  writer.write_point(layout.point);
  EXPECT_TRUE(writer.end_chunk());
  EXPECT_TRUE(writer.end_chunk());
  ASSERT_TRUE(writer.done());
  const Bytes file(out.data().begin(), out.data().end());
  // The table holds its version in 4 bytes and then the number of chunks.
  EXPECT_EQ(file.get<uint32_t>(static_cast<size_t>(file.get<int64_t>(0)) + 4), 1U);
}

}  // namespace
}  // namespace quorvel
