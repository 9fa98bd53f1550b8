/*
 * Checks two readers that write while they read: one hands each point to its caller and also sends
 * it to the standard output as a LAS stream, the other keeps the points in memory as a file. For
 * the first, the tests redirect descriptor 1 to piped.las, read the points, restore the descriptor
 * and read the file back for comparison. For the second, they take the kept bytes after the last
 * point and save them as a file to be read in turn.
 */
#include "lib/model/open/writing_reader.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>

#include "lib/model/las/las_reader.h"
#include "lib/model/open/input_opener.h"
#include "lib/model/open/output_opener.h"
#include "lib/model/point/layers.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Sends the standard output to a file for as long as it lives.
class StandardOutputToFile {
 public:
  // The duplicate must be made before dup2 replaces descriptor 1, as it is the way back to the old
  // target. Flushing first keeps text already buffered in stdout out of the file.
  explicit StandardOutputToFile(const std::string& name)
      : saved_(dup(STDOUT_FILENO)),
        file_(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    std::fflush(stdout);
    dup2(file_, STDOUT_FILENO);
  }
  ~StandardOutputToFile() {
    dup2(saved_, STDOUT_FILENO);
    ::close(file_);
    ::close(saved_);
  }
  // A copy would restore and close the same descriptors again, when their numbers may already
  // belong to other files.
  StandardOutputToFile(const StandardOutputToFile&) = delete;
  StandardOutputToFile& operator=(const StandardOutputToFile&) = delete;

 private:
  int saved_;
  int file_;
};

struct PipedOn {
  Reading delivered;
  Reading from_pipe;
};

PipedOn pipe_on(const std::string& command_line) {
  PipedOn result;
  {
    // The inner scope ends the redirection before piped.las is read back, so later output, such as
    // a failed expectation, cannot get into it.
    StandardOutputToFile redirection("piped.las");
    result.delivered = read_input(command_line + " -pipe_on");
  }
  result.from_pipe = read_input("-i piped.las");
  return result;
}

class PipeOn : public testing::Test {
 protected:
  ScratchDirectory directory_;
};

TEST_F(PipeOn, EveryFormatBecomesALasStream) {
  write_file("p.txt", "1 2 3 7\n4 5 6 8\n");
  write_file("p.asc", "ncols 2\nnrows 1\nxllcenter 10\nyllcenter 20\ncellsize 1\n5 6\n");
  write_file("p.ply",
             "ply\nformat ascii 1.0\nelement vertex 2\nproperty float x\nproperty float y\n"
             "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
             "end_header\n1 2 3 4 5 6\n7 8 9 10 11 12\n");
  write_las("p.las", {{1, 2, 3}, {4, 5, 6}});
  for (const char* name : {"p.bin", "p.qi"}) {
    const Reading las = read_input("-i p.las");
    LASoutputOpener output;
    output.set_file_name(name);
    std::unique_ptr<LASwriter> writer = output.open(las.header);
    ASSERT_TRUE(writer);
    for (LASpointRecord point : las.points) {
      // The point is a copy so that its pointer can be set to a header that lives through the
      // whole writing.
      point.scale_offset = &las.header;
      writer->write_point(point);
    }
    ASSERT_TRUE(writer->close(true));
  }
  write_file("p.hdr", "ncols 2\nnrows 1\nnbands 1\nnbits 16\n");
  write_file("p.bil", Bytes().put<uint16_t>(7, 8));
  for (const char* command :
       {"-i p.txt -iparse xyzi -populate", "-i p.asc", "-i p.ply -populate", "-i p.las",
        "-i p.txt -iparse xyzc -populate", "-i p.bin", "-i p.qi", "-i p.bil"}) {
    const PipedOn piped = pipe_on(command);
    ASSERT_TRUE(piped.delivered.opened) << command << piped.delivered.messages;
    EXPECT_FALSE(piped.delivered.failed) << command;
    EXPECT_EQ(piped.delivered.positions.size(), 2U) << command;
    ASSERT_TRUE(piped.from_pipe.opened) << command << piped.from_pipe.messages;
    EXPECT_FALSE(piped.from_pipe.failed) << command << piped.from_pipe.messages;
    EXPECT_EQ(piped.from_pipe.positions, piped.delivered.positions) << command;
    EXPECT_EQ(piped.from_pipe.points, piped.delivered.points) << command;
    EXPECT_EQ(piped.from_pipe.header.point_data_format, piped.delivered.header.point_data_format);
  }
}

// Without -populate the header goes out with a count of 0, and the 2 is known only after the last
// line. Descriptor 1 is a regular file here, yet the writer still treats the standard output as a
// stream it cannot go back in.
TEST_F(PipeOn, AnUnknownCountCannotBeCorrectedOnAPipe) {
  write_file("p.txt", "1 2 3\n4 5 6\n");
  const PipedOn piped = pipe_on("-i p.txt");
  EXPECT_EQ(piped.delivered.positions.size(), 2U);
  EXPECT_THAT(
      piped.delivered.messages,
      HasSubstr("WARNING: stream not seekable. cannot update header from 0 to 2 points.\n"));
}

TEST_F(PipeOn, AnEmptyInputGivesAHeaderWithoutPoints) {
  // The only cell holds -9999, which counts as no data although the header names no such value.
  write_file("p.asc", "ncols 1\nnrows 1\nxllcenter 10\nyllcenter 20\ncellsize 1\n-9999\n");
  const PipedOn piped = pipe_on("-i p.asc");
  EXPECT_TRUE(piped.delivered.positions.empty());
  EXPECT_TRUE(piped.from_pipe.opened) << piped.from_pipe.messages;
  EXPECT_TRUE(piped.from_pipe.positions.empty());
}

TEST_F(PipeOn, LegacyPointsBecomeExtendedOnes) {
  write_las("p.las", header_for(1), 1, [](size_t, LASpointRecord& point) {
    point.return_number = 2;
    point.number_of_returns = 3;
    point.scan_angle_rank = -30;
    point.classification = 9;
  });
  LASinputOpener opener;
  Arguments arguments{"-i", "p.las"};
  ASSERT_TRUE(opener.parse(arguments));
  std::unique_ptr<LASreader> inner = opener.open();
  ASSERT_TRUE(inner);
  // Changed after opening, so the inner reader delivers legacy points of format 1 under a header
  // that asks for format 6 with its 30-byte records. The piping reader has to fill the extended
  // fields itself.
  inner->header.point_data_format = 6;
  inner->header.point_data_record_length = 30;
  inner->header.version_minor = 4;
  LASreaderPipeOn reader;
  {
    StandardOutputToFile redirection("piped.las");
    ASSERT_TRUE(reader.open(std::move(inner)));
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.extended_return_number, 2);
    EXPECT_EQ(reader.point.extended_number_of_returns, 3);
    // The extended angle counts steps of 0.006 degrees: -30 / 0.006 = -5000.
    EXPECT_EQ(reader.point.extended_scan_angle, -5000);
    EXPECT_EQ(reader.point.extended_classification, 9);
    EXPECT_FALSE(reader.read_point());
  }
  // The piping reader is still alive here, so the read that returned false must have completed the
  // stream; its destructor has not run.
  const Reading from_pipe = read_input("-i piped.las");
  ASSERT_EQ(from_pipe.points.size(), 1U) << from_pipe.messages;
  EXPECT_EQ(from_pipe.points[0].extended_return_number, 2);
}

// The points that a stored reader keeps, as a file.
void store(const std::string& command_line, const std::string& stored_name, Reading& delivered) {
  LASinputOpener opener;
  Arguments arguments = words_of(command_line + " -stored");
  ASSERT_TRUE(opener.parse(arguments));
  std::unique_ptr<LASreader> reader = opener.open();
  ASSERT_TRUE(reader);
  auto* stored = dynamic_cast<LASreaderStored*>(reader.get());
  ASSERT_NE(stored, nullptr);
  delivered.points = read_all(*reader);
  // A point refers to its scaling by pointer, so the positions are worked out while the reader
  // that delivered it still lives.
  for (const LASpointRecord& point : delivered.points) delivered.positions.push_back(point.world());
  EXPECT_FALSE(reader->failed());
  write_file(stored_name, stored->stored());
}

TEST_F(PipeOn, StoredPointsAreCompressedWhole) {
  write_file("p.txt", "1 2 3 7 0.5 1 2 0\n4 5 6 8 0.75 2 2 1\n");
  // Point formats 6 to 10 need the layered compressor.
  for (const char* parse_string : {"xyzisrn", "xyzitrn", "xyzitrnl"}) {
    // In xyzisrn the s skips the 0.5 column, which keeps the return columns aligned: the second
    // line gives intensity 8 and return 2 of 2.
    Reading delivered;
    store(std::string("-i p.txt -populate -iparse ") + parse_string, "stored.laz", delivered);
    const Reading stored = read_input("-i stored.laz");
    ASSERT_TRUE(stored.opened) << stored.messages;
    EXPECT_FALSE(stored.failed) << stored.messages;
    EXPECT_EQ(stored.header.quenza_setup.has_value(), true);
    EXPECT_EQ(stored.positions, delivered.positions) << parse_string;
    const bool extended = contains(parse_string, "l");
    // The bool from contains() serves as the format number: xyzitrn has a t and gives 1, xyzisrn
    // has none and gives 0.
    EXPECT_EQ(stored.header.point_data_format, extended ? 6 : contains(parse_string, "t"));
    EXPECT_EQ(stored.header.quenza_setup->compressor,
              extended ? Compressor::kLayeredChunked : Compressor::kPointwiseChunked);
    ASSERT_EQ(stored.points.size(), 2U);
    EXPECT_EQ(stored.points[1].intensity, 8);
    EXPECT_EQ(stored.points[1].return_number, 2);
  }
}

TEST_F(PipeOn, EveryLayerIsDecodedForThePipe) {
  const auto fill = [](size_t i, LASpointRecord& point) {
    point.X = static_cast<int32_t>(i);
    point.intensity = static_cast<uint16_t>(100 + i);
    point.extended_classification = 7;
    point.classification = 7;
    point.gps_time = 0.5 * static_cast<double>(i);
  };
  write_las("p.laz", header_for(6), 10, fill, {.compressor = Compressor::kLayeredChunked});
  for (const char* wrapping : {"-pipe_on", "-stored -pipe_on"}) {
    LASinputOpener opener;
    Arguments arguments = words_of(std::string("-i p.laz ") + wrapping);
    ASSERT_TRUE(opener.parse(arguments));
    // The caller asks for the Z layer alone, but the pipe writes whole points, so intensity,
    // classification and time must be decoded all the same. The mask is set before open, which
    // creates the reader.
    opener.set_decompression_mask(LAYER_Z);
    {
      StandardOutputToFile redirection("piped.las");
      // Declared after the redirection, the reader is destroyed before it, so anything it writes
      // on closing still goes to piped.las.
      std::unique_ptr<LASreader> reader = opener.open();
      ASSERT_TRUE(reader);
      EXPECT_EQ(read_all(*reader).size(), 10U);
    }
    const Reading piped = read_input("-i piped.las");
    ASSERT_EQ(piped.points.size(), 10U) << piped.messages;
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(piped.points[i].intensity, 100 + i) << wrapping;
      EXPECT_EQ(piped.points[i].extended_classification, 7);
      EXPECT_EQ(piped.points[i].gps_time, 0.5 * static_cast<double>(i));
    }
  }
}

TEST_F(PipeOn, WithoutAReaderThereIsNothingToPipe) {
  LASreaderPipeOn reader;
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(reader.open(nullptr)); }), "ERROR: no lasreader\n");
}

}  // namespace
}  // namespace quorvel
