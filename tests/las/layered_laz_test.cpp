/*
 * Runs layered LAZ files through the reader and the writer and compares the results with
 * uncompressed twins. The helpers turn a file into a list of points and a point into its raw
 * bytes, so that whole points can be compared at once; with a partial mask the decoded fields are
 * compared one by one. The tests cover chunks ended by the caller, decompression masks, seeking,
 * an input that cannot seek, and a file whose compressor field contradicts its items.
 */
#include <gtest/gtest.h>

#include "las/las_reader.h"
#include "las/las_writer.h"
#include "platform/text.h"
#include "point/raw_items.h"
#include "support/files.h"

// Layered LAZ through the LAS reader and writer: masks, seeking and chunks of varying size.

namespace quorvel {
namespace {

// One set of points in two files, named without directory and extension. The chunk sizes have to
// add up to the points of the file: 1847 + 1 + 2 + 6 * 25 = 2000 and 447 + 1 + 2 + 6 * 25 = 600.
struct Layered {
  const char* las;
  const char* laz;
  std::vector<size_t> chunk_sizes;
};

const std::vector<Layered> kVarying = {
    {"format6", "format6_v3_varying", {1847, 1, 2, 25, 25, 25, 25, 25, 25}},
    {"format10_extra18", "format10_extra18_v3_varying", {447, 1, 2, 25, 25, 25, 25, 25, 25}},
};

std::string las_file(const char* name) { return test_data(format_text("las/%s.las", name)); }
std::string laz_file(const char* name) { return test_data(format_text("laz/%s.laz", name)); }

// The point as an uncompressed file stores it.
Bytes record_of(const LASpointRecord& point) {
  Bytes record(point.total_point_size);
  pack_record(point.items, point, record.data());
  return record;
}

// Reading ends at the first false from read_point, which may mean the end or an error, so failed()
// is asked afterwards.
std::vector<LASpointRecord> points_of(const std::string& name, uint32_t mask = LAYER_ALL) {
  LASreaderLAS reader;
  LASreadOptions options;
  options.decompression_mask = mask;
  EXPECT_TRUE(reader.open_file(name, options)) << name;
  std::vector<LASpointRecord> points;
  while (reader.read_point()) points.push_back(reader.point);
  EXPECT_FALSE(reader.failed()) << name;
  return points;
}

// The point data from the first chunk to the end of the file, chunk table included.
Bytes chunks_and_table(const Bytes& file) {
  // The point data begins with the 8-byte position of the chunk table. It counts from the start of
  // the file and so changes with the length of the header, which is why it is left out.
  return Bytes(file.begin() + file.get<uint32_t>(96) + 8, file.end());
}

TEST(LayeredLaz, ChunksOfVaryingSizeEndWhereTheWriterEndsThem) {
  for (const Layered& file : kVarying) {
    SCOPED_TRACE(file.laz);
    LASreaderLAS reader;
    ASSERT_TRUE(reader.open_file(las_file(file.las)));
    MemoryByteStreamOut out;
    {
      LASwriterLAS writer;
      // With a chunk size of 0 the chunks end where end_chunk is called, not after a fixed number
      // of points.
      const LASwriteOptions options{.compressor = Compressor::kLayeredChunked, .chunk_size = 0};
      ASSERT_TRUE(writer.open(out, reader.header, options));
      for (const size_t chunk_size : file.chunk_sizes) {
        for (size_t i = 0; i < chunk_size; ++i) {
          ASSERT_TRUE(reader.read_point());
          writer.write_point(reader.point);
        }
        // The last chunk is left for close to end. It is recognized by its address because sizes
        // repeat: comparing values would leave out end_chunk after all six chunks of 25.
        if (&chunk_size != &file.chunk_sizes.back()) {
          ASSERT_TRUE(writer.end_chunk());
        }
      }
      ASSERT_TRUE(writer.close(false));
    }
    const Bytes written(out.data().begin(), out.data().end());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files.
    EXPECT_TRUE(chunks_and_table(written) == chunks_and_table(read_file(laz_file(file.laz))));
  }
}

// The swath mode of the measurement asks for Z alone, the tile mode for the point source too.
TEST(LayeredLaz, ReaderDecodesTheFieldsOfItsMask) {
  for (const Layered& file : kVarying) {
    const std::vector<LASpointRecord> expected = points_of(las_file(file.las));
    // X, Y and the return numbers are expected with either mask, though neither mask names them.
    for (const uint32_t mask : {LAYER_Z, LAYER_Z | LAYER_POINT_SOURCE}) {
      SCOPED_TRACE(format_text("%s with mask %#x", file.laz, mask));
      const std::vector<LASpointRecord> points = points_of(laz_file(file.laz), mask);
      ASSERT_EQ(points.size(), expected.size());
      for (size_t i = 0; i < points.size(); ++i) {
        const LASpointRecord& point = points[i];
        ASSERT_EQ(point.X, expected[i].X) << i;
        ASSERT_EQ(point.Y, expected[i].Y) << i;
        ASSERT_EQ(point.Z, expected[i].Z) << i;
        ASSERT_EQ(point.extended_return_number, expected[i].extended_return_number) << i;
        ASSERT_EQ(point.extended_number_of_returns, expected[i].extended_number_of_returns) << i;
        // The legacy return fields have to agree as well, not just the extended ones.
        ASSERT_EQ(point.return_number, expected[i].return_number) << i;
        ASSERT_EQ(point.number_of_returns, expected[i].number_of_returns) << i;
        if ((mask & LAYER_POINT_SOURCE) != 0) {
          ASSERT_EQ(point.point_source_ID, expected[i].point_source_ID) << i;
        }
      }
    }
  }
}

TEST(LayeredLaz, SeekingLandsOnThePoint) {
  const std::vector<std::pair<const char*, const char*>> files = {
      {"format7", "format7_v4"}, {"format10_extra18", "format10_extra18_v3_varying"}};
  for (const auto& [las, laz] : files) {
    SCOPED_TRACE(laz);
    const std::vector<LASpointRecord> expected = points_of(las_file(las));
    LASreaderLAS reader;
    ASSERT_TRUE(reader.open_file(laz_file(laz)));
    // The targets lie on both sides of chunk borders, forward and backward. In chunks of 447, 1
    // and 2 points, 447 is a chunk of its own, 448 and 449 share the next, and 450 begins the
    // first chunk of 25. Targets 174 to 176 surround the end of a chunk of 175.
    for (const int64_t target : {int64_t{3}, int64_t{0}, int64_t{176}, int64_t{174}, int64_t{175},
                                 int64_t{448}, int64_t{449}, int64_t{500}, int64_t{450},
                                 int64_t{399}, int64_t{2}, int64_t{446}, int64_t{447}}) {
      // The files differ in length, so targets beyond the shorter one are passed over.
      if (target >= std::ssize(expected)) continue;
      ASSERT_TRUE(reader.seek(target)) << target;
      ASSERT_TRUE(reader.read_point()) << target;
      EXPECT_EQ(record_of(reader.point), record_of(expected[static_cast<size_t>(target)]))
          << target;
    }
  }
}

// A pipe: it cannot seek, and hands the data on a few bytes at a time.
class Trickle final : public ByteStreamIn {
 public:
  explicit Trickle(Bytes data) : data_(std::move(data)) {}
  bool can_seek() const override { return false; }
  std::optional<int64_t> size() const override { return std::nullopt; }

 private:
  // The least number of new bytes a refill adds while the data lasts, small enough that reads
  // often cross the end of a window.
  static constexpr size_t kPiece = 7;

  // Keeps the unread bytes and appends new ones. With 5 bytes unread and 20 asked for it adds 15;
  // with none unread and 2 asked for it adds 7. Near the end it adds what is left and answers
  // false if that is less than count.
  bool refill(size_t count) override {
    const int64_t position = tell();
    // The unread bytes are copied before window_ is replaced, since they may lie in it.
    Bytes window(unread().begin(), unread().end());
    const size_t next = static_cast<size_t>(position) + window.size();
    // Taking the minimum first keeps the unsigned subtraction from wrapping when the window
    // already holds more than count.
    const size_t wanted = std::max(count - std::min(count, window.size()), kPiece);
    window.append(std::span(data_).subspan(next, std::min(wanted, data_.size() - next)));
    window_ = std::move(window);
    // The new window still begins at the old position, because its first bytes are those not yet
    // read.
    set_window(window_, position);
    return window_.size() >= count;
  }
  bool reposition(int64_t /*position*/) override { return false; }

  Bytes data_;
  Bytes window_;
};

// Layers that are not asked for are read and passed over where the input cannot skip them.
TEST(LayeredLaz, PipeGivesThePointsOfEveryMask) {
  for (const auto& [las, laz] : std::vector<std::pair<const char*, const char*>>{
           {"format7", "format7_v3"}, {"format10_extra18", "format10_extra18_v4"}}) {
    const std::vector<LASpointRecord> expected = points_of(las_file(las));
    // A mask of 0 leaves X and Y to compare; Z is added with LAYER_Z.
    for (const uint32_t mask : {LAYER_ALL, LAYER_Z, 0U}) {
      SCOPED_TRACE(format_text("%s with mask %#x", laz, mask));
      LASreaderLAS reader;
      LASreadOptions options;
      options.decompression_mask = mask;
      ASSERT_TRUE(reader.open(std::make_unique<Trickle>(read_file(laz_file(laz))), options));
      for (const LASpointRecord& point : expected) {
        ASSERT_TRUE(reader.read_point());
        if (mask == LAYER_ALL) {
          ASSERT_EQ(record_of(reader.point), record_of(point));
        } else {
          ASSERT_EQ(reader.point.X, point.X);
          ASSERT_EQ(reader.point.Y, point.Y);
          if (mask == LAYER_Z) {
            ASSERT_EQ(reader.point.Z, point.Z);
          }
        }
      }
      // The layers passed over must leave the stream where the next chunk begins, or the points
      // would go wrong before this clean end.
      EXPECT_FALSE(reader.read_point());
      EXPECT_FALSE(reader.failed());
    }
  }
}

// A file may claim point-wise chunks for the LAS 1.4 point, whose codec knows only layered ones.
TEST(LayeredLaz, LayeredItemsInPointwiseChunksAreCorrupt) {
  Bytes file = read_file(laz_file("format6_v3"));
  // The header size at byte 94 plus the 54 bytes of a record header leads to the payload, which
  // begins with the compressor: 375 + 54 = 429 for a LAS 1.4 header.
  const size_t compressor_at = file.get<uint16_t>(94) + 54;  // In the first record's payload.
  ASSERT_EQ(file.get<uint16_t>(compressor_at), 3);
  file.set<uint16_t>(compressor_at, 2);
  const ScratchDirectory scratch;
  write_file("pointwise.laz", file);
  LASreaderLAS reader;
  // Refusing the file on opening is accepted too. Once it is open, reading has to end in a
  // failure.
  if (!reader.open_file("pointwise.laz")) return;
  while (reader.read_point()) {
  }
  EXPECT_TRUE(reader.failed());
}

}  // namespace
}  // namespace quorvel
