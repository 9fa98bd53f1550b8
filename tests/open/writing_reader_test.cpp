/*
 * Runs inputs through readers wrapped by -pipe_on or -stored and checks both sides: the points
 * handed to the caller and the LAS or LAZ bytes left behind. The two redirection classes swap
 * descriptor 1 for a file or a pipe and put it back in their destructors. pipe_on reads a command
 * line under one of them and reads piped.las back once the redirection has ended, so that a test
 * can compare the two readings. Whether the output can seek decides much of what is expected,
 * because a header goes out ahead of the points whose count and bounds it states.
 */
#include "open/writing_reader.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "las/las_reader.h"
#include "open/input_opener.h"
#include "open/output_opener.h"
#include "point/layers.h"
#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

// Sends the standard output to a file for as long as it lives: as `>` does, or as `>>` does.
class StandardOutputToFile {
 public:
  // The original standard output is duplicated first, so that the destructor has something to
  // restore. With `append` the system puts each write at the end of the file, wherever the
  // position was, so a header already written cannot be overwritten in place.
  explicit StandardOutputToFile(const std::string& name, bool append = false)
      : saved_(dup(STDOUT_FILENO)),
        file_(::open(name.c_str(), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644)) {
    // Text still buffered in stdout belongs to the old destination; flushing before dup2 sends it
    // there and keeps it out of the file.
    std::fflush(stdout);
    dup2(file_, STDOUT_FILENO);
  }
  // Output written through stdout must have been flushed by now, as bytes still in its buffer
  // would go to the restored descriptor instead.
  ~StandardOutputToFile() {
    dup2(saved_, STDOUT_FILENO);
    ::close(file_);
    ::close(saved_);
  }
  // A copy would restore and close the same descriptors a second time.
  StandardOutputToFile(const StandardOutputToFile&) = delete;
  StandardOutputToFile& operator=(const StandardOutputToFile&) = delete;

 private:
  int saved_;
  int file_;
};

// Sends the standard output through a pipe into a file for as long as it lives, as `| cat >` does.
class StandardOutputThroughPipe {
 public:
  explicit StandardOutputThroughPipe(const std::string& name) : saved_(dup(STDOUT_FILENO)) {
    std::array<int, 2> ends{};
    EXPECT_EQ(pipe(ends.data()), 0);
    std::fflush(stdout);
    // Descriptor 1 becomes a second handle on the write end, so the first is closed; the
    // destructor can then end the stream by replacing descriptor 1 alone.
    dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    // A pipe holds only a limited amount, so it has to be drained while the reader under test is
    // still writing; without this thread a long stream would block. The name is captured by value
    // because the thread outlives the constructor's argument.
    copier_ = std::thread([name, read_end = ends[0]] {
      Bytes bytes;
      std::array<uint8_t, 4096> buffer{};
      ssize_t count = 0;
      // read returns 0 once no write end is open any more, which ends the loop.
      while ((count = read(read_end, buffer.data(), buffer.size())) > 0) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + count);
      }
      ::close(read_end);
      // The file appears only after the whole stream has been collected, so it must not be read
      // before the thread is joined.
      write_file(name, bytes);
    });
  }
  ~StandardOutputThroughPipe() {
    // Restoring descriptor 1 closes the last write end and so gives the copier its end of file.
    // Joining before this would wait forever.
    dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    copier_.join();
  }
  StandardOutputThroughPipe(const StandardOutputThroughPipe&) = delete;
  StandardOutputThroughPipe& operator=(const StandardOutputThroughPipe&) = delete;

 private:
  int saved_;
  std::thread copier_;
};

// kFile can be rewritten in place. The other two only take bytes at their end, so the tests expect
// the same of kAppendedFile as of kPipe.
enum class Output { kFile, kAppendedFile, kPipe };

// Two readings of one input: `delivered` as the piping reader returned it, `from_pipe` as
// piped.las reads back afterwards.
struct PipedOn {
  Reading delivered;
  Reading from_pipe;
};

// Each redirection lives in its own branch, so its destructor has run before piped.las is read at
// the end.
PipedOn pipe_on(const std::string& command_line, Output output = Output::kFile) {
  PipedOn result;
  const auto deliver = [&] { result.delivered = read_input(command_line + " -pipe_on"); };
  if (output == Output::kPipe) {
    const StandardOutputThroughPipe redirection("piped.las");
    deliver();
  } else {
    // An appended file would otherwise begin with the stream of an earlier call, since one test
    // may call this many times.
    std::filesystem::remove("piped.las");
    const StandardOutputToFile redirection("piped.las", output == Output::kAppendedFile);
    deliver();
  }
  // By now the standard output is restored and, for a pipe, the copier has been joined, so the
  // file is complete.
  result.from_pipe = read_input("-i piped.las");
  return result;
}

class PipeOn : public testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each gets a directory object of its own for
  // fixed names such as p.las and piped.las.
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
  // The BIN and QFIT inputs are made from p.las by the writers themselves, with the format taken
  // from each name's extension.
  for (const char* name : {"p.bin", "p.qi"}) {
    const Reading las = read_input("-i p.las");
    LASoutputOpener output;
    output.set_file_name(name);
    std::unique_ptr<LASwriter> writer = output.open(las.header);
    ASSERT_TRUE(writer);
    for (LASpointRecord point : las.points) {
      // The loop works on a copy of each record and ties it to the header held in `las`, which
      // stays alive until the writer is closed.
      point.scale_offset = &las.header;
      writer->write_point(point);
    }
    ASSERT_TRUE(writer->close(true));
  }
  // Two columns and one row of 16-bit values: the 7 and 8 put into p.bil give the two points that
  // each input here must deliver.
  write_file("p.hdr", "ncols 2\nnrows 1\nnbands 1\nnbits 16\n");
  write_file("p.bil", Bytes().put<uint16_t>(7, 8));
  for (const char* command :
       {"-i p.txt -iparse xyzi -populate", "-i p.asc", "-i p.ply -populate", "-i p.las",
        "-i p.txt -iparse xyzc -populate", "-i p.bin", "-i p.qi", "-i p.bil"}) {
    const PipedOn piped = pipe_on(command);
    // Fatal, because the comparisons below mean nothing for an input that did not open.
    ASSERT_TRUE(piped.delivered.opened) << command << piped.delivered.messages;
    EXPECT_FALSE(piped.delivered.failed) << command;
    EXPECT_EQ(piped.delivered.positions.size(), 2U) << command;
    ASSERT_TRUE(piped.from_pipe.opened) << command << piped.from_pipe.messages;
    EXPECT_FALSE(piped.from_pipe.failed) << command << piped.from_pipe.messages;
    // World positions and whole records are both compared: equal positions alone would not show a
    // lost colour or intensity.
    EXPECT_EQ(piped.from_pipe.positions, piped.delivered.positions) << command;
    EXPECT_EQ(piped.from_pipe.points, piped.delivered.points) << command;
    EXPECT_EQ(piped.from_pipe.header.point_data_format, piped.delivered.header.point_data_format);
  }
}

TEST_F(PipeOn, AnUnknownCountCannotBeCorrectedOnAPipe) {
  write_file("p.txt", "1 2 3\n4 5 6\n");
  // Without -populate the header goes out with a count of 0 before the text has been read, and a
  // pipe offers no way back to put 2 in its place.
  const PipedOn piped = pipe_on("-i p.txt", Output::kPipe);
  EXPECT_EQ(piped.delivered.positions.size(), 2U);
  EXPECT_THAT(
      piped.delivered.messages,
      HasSubstr("WARNING: stream not seekable. cannot update header from 0 to 2 points.\n"));
}

// A LAS 1.4 strip with one extended record, 16 bytes after its points when `gap`.
void write_strip_with_extended_record(const std::string& name, bool gap) {
  LASheader header = header_for(6);
  LASevlrRecord record;
  record.user_id = FixedText<16>("check");
  record.record_id = 42;
  record.data = {1, 2, 3, 4, 5};
  header.evlrs.push_back(record);
  const auto fill = [](size_t i, LASpointRecord& point) {
    point.X = static_cast<int32_t>(i * 7);
    point.Y = static_cast<int32_t>(i % 5);
    point.extended_return_number = point.extended_number_of_returns = 1;
  };
  const bool compressed = name.ends_with(".laz");
  write_las(name, header, 10, fill,
            {.compressor = compressed ? Compressor::kLayeredChunked : Compressor::kNone});
  if (!gap) return;
  Bytes file = read_file(name);
  // In a LAS 1.4 header the 8 bytes at 235 give the start of the first extended record. They lie
  // ahead of the inserted bytes, so the same offset serves before and after the insertion.
  const auto start = file.get<uint64_t>(235);
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(start), 16, 0);
  // The header must follow the record it points to, or a reader would look for it in the 16 zero
  // bytes.
  file.set<uint64_t>(235, start + 16);
  write_file(name, file);
}

TEST_F(PipeOn, ExtendedRecordsFollowThePointsOrAreLeftOutWithAWarning) {
  write_strip_with_extended_record("s.las", false);
  write_strip_with_extended_record("gap.las", true);
  write_strip_with_extended_record("s.laz", false);
  const std::string left_out =
      "WARNING: stream not seekable. leaving out 1 extended variable length record.\n";
  struct Case {
    const char* input;
    Output output;
    bool kept;  // Else left out.
  };
  for (const Case& c : {Case{"s.las", Output::kFile, true}, Case{"gap.las", Output::kFile, true},
                        Case{"s.laz", Output::kFile, true}, Case{"s.las", Output::kPipe, true},
                        Case{"gap.las", Output::kPipe, true}, Case{"s.laz", Output::kPipe, true},
                        Case{"s.las", Output::kAppendedFile, true}}) {
    for (const std::string filter : {"", " -keep_every_nth 2"}) {
      // An appended file counts as not seekable, although it is a file.
      const bool seeks = c.output == Output::kFile;
      // The header states where the extended records start before the points are out. Without a
      // filter that place is known beforehand; with one it depends on how many points pass, so it
      // can only be put right by seeking back.
      const bool kept = seeks || filter.empty();
      const std::string command = std::string("-i ") + c.input + filter;
      SCOPED_TRACE(command + (seeks ? " into a file" : " into a pipe"));
      const PipedOn piped = pipe_on(command, c.output);
      // Every second of ten points leaves five.
      EXPECT_EQ(piped.delivered.positions.size(), filter.empty() ? 10U : 5U);
      ASSERT_TRUE(piped.from_pipe.opened) << piped.from_pipe.messages;
      EXPECT_EQ(piped.from_pipe.positions, piped.delivered.positions);
      // The warning must appear exactly when the record is missing, and not otherwise.
      EXPECT_EQ(contains(piped.delivered.messages, left_out), !kept) << piped.delivered.messages;
      ASSERT_EQ(piped.from_pipe.header.evlrs.size(), kept ? 1U : 0U) << piped.from_pipe.messages;
      if (kept) {
        EXPECT_EQ(piped.from_pipe.header.evlrs[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
      }
      // Only a pipe leaves the count of a filtered input as it was.
      EXPECT_EQ(piped.from_pipe.failed, !seeks && !filter.empty()) << piped.from_pipe.messages;
      if (seeks) {
        EXPECT_EQ(piped.from_pipe.header.point_count(), filter.empty() ? 10 : 5);
      }
    }
  }
}

TEST_F(PipeOn, EachStreamIntoAFileCorrectsItsOwnHeader) {
  write_las("a.las", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}});
  write_las("b.las", {{20, 30, 40}, {50, 60, 70}});
  // A lambda that returns nothing, as the fatal assertions inside it need. The reader is gone when
  // it returns, so the two streams do not overlap.
  const auto read_through = [](const std::string& command_line) {
    LASinputOpener opener;
    Arguments arguments = words_of(command_line + " -pipe_on");
    ASSERT_TRUE(opener.parse(arguments));
    std::unique_ptr<LASreader> reader = opener.open();
    ASSERT_TRUE(reader);
    read_all(*reader);
  };
  uintmax_t first_size = 0;
  {
    const StandardOutputToFile redirection("piped.las");
    read_through("-i a.las -keep_every_nth 2");
    // The size is taken from the file itself, so bytes still in the buffer of stdout must reach it
    // first.
    std::fflush(stdout);
    first_size = std::filesystem::file_size("piped.las");
    // This stream starts at first_size and not at 0. A header corrected at the start of the file
    // would overwrite the first stream's header and leave its own as it was.
    read_through("-i b.las -keep_z_above 50");
  }
  const Bytes both = read_file("piped.las");
  // Also guards the split below, which needs first_size to lie within the bytes read.
  ASSERT_GT(both.size(), first_size);
  write_file("first.las", std::span(both).first(first_size));
  write_file("second.las", std::span(both).subspan(first_size));
  const Reading first = read_input("-i first.las");
  const Reading second = read_input("-i second.las");
  EXPECT_FALSE(first.failed || second.failed) << first.messages << second.messages;
  // Every second of four points: the second and the fourth.
  EXPECT_EQ(first.positions, (std::vector<Triple>{{4, 5, 6}, {10, 11, 12}}));
  EXPECT_EQ(first.header.max_x, 10);
  EXPECT_EQ(second.positions, (std::vector<Triple>{{50, 60, 70}}));
  // The input's own minimum was 20, from the point that the filter drops, so 50 shows that the
  // bounds were corrected too.
  EXPECT_EQ(second.header.min_x, 50);
  EXPECT_EQ(second.header.number_of_points_by_return[0], 1U);
}

TEST_F(PipeOn, AnEmptyInputGivesAHeaderWithoutPoints) {
  // The single cell holds -9999, which stands for no data in a grid whose header names no other
  // value, so no point comes out.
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
  // The file holds format 1 points, but the header is changed to announce format 6 with its
  // 30-byte records and version 1.4. The piping reader therefore has to fill the extended fields
  // from the legacy ones.
  inner->header.point_data_format = 6;
  inner->header.point_data_record_length = 30;
  inner->header.version_minor = 4;
  // Declared outside the redirection and still alive when piped.las is read, so the stream must be
  // complete once read_point has returned false.
  LASreaderPipeOn reader;
  {
    StandardOutputToFile redirection("piped.las");
    ASSERT_TRUE(reader.open(std::move(inner)));
    ASSERT_TRUE(reader.read_point());
    EXPECT_EQ(reader.point.extended_return_number, 2);
    EXPECT_EQ(reader.point.extended_number_of_returns, 3);
    // Extended angles count in steps of 0.006 degrees: -30 / 0.006 = -5000.
    EXPECT_EQ(reader.point.extended_scan_angle, -5000);
    EXPECT_EQ(reader.point.extended_classification, 9);
    EXPECT_FALSE(reader.read_point());
  }
  const Reading from_pipe = read_input("-i piped.las");
  ASSERT_EQ(from_pipe.points.size(), 1U) << from_pipe.messages;
  EXPECT_EQ(from_pipe.points[0].extended_return_number, 2);
}

// The points that a stored reader keeps, as a file.
void store(const std::string& command_line, const std::string& stored_name, Reading& delivered) {
  // The result goes out through `delivered` because the fatal assertions need a function that
  // returns nothing. A caller sees an early return only as missing points or a missing file.
  LASinputOpener opener;
  Arguments arguments = words_of(command_line + " -stored");
  ASSERT_TRUE(opener.parse(arguments));
  std::unique_ptr<LASreader> reader = opener.open();
  ASSERT_TRUE(reader);
  // stored() is reached through the concrete type, while the opener hands out a plain LASreader.
  auto* stored = dynamic_cast<LASreaderStored*>(reader.get());
  ASSERT_NE(stored, nullptr);
  // The input is read to its end before stored() is asked for its bytes.
  delivered.points = read_all(*reader);
  for (const LASpointRecord& point : delivered.points) delivered.positions.push_back(point.world());
  EXPECT_FALSE(reader->failed());
  write_file(stored_name, stored->stored());
}

TEST_F(PipeOn, StoredPointsAreCompressedWhole) {
  write_file("p.txt", "1 2 3 7 0.5 1 2 0\n4 5 6 8 0.75 2 2 1\n");
  // Point formats 6 to 10 need the layered compressor.
  for (const char* parse_string : {"xyzisrn", "xyzitrn", "xyzitrnl"}) {
    Reading delivered;
    store(std::string("-i p.txt -populate -iparse ") + parse_string, "stored.laz", delivered);
    const Reading stored = read_input("-i stored.laz");
    ASSERT_TRUE(stored.opened) << stored.messages;
    EXPECT_FALSE(stored.failed) << stored.messages;
    EXPECT_EQ(stored.header.quenza_setup.has_value(), true);
    EXPECT_EQ(stored.positions, delivered.positions) << parse_string;
    // Only the string with l, for the extended class, asks for format 6 and with it the layered
    // compressor.
    const bool extended = contains(parse_string, "l");
    // Without l, the truth value of contains serves as the format number: 1 when t gives a GPS
    // time, 0 when s stands in that column.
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
  // The second wrapping puts a stored reader under the piping one, so the request for every layer
  // has to pass through both.
  for (const char* wrapping : {"-pipe_on", "-stored -pipe_on"}) {
    LASinputOpener opener;
    Arguments arguments = words_of(std::string("-i p.laz ") + wrapping);
    ASSERT_TRUE(opener.parse(arguments));
    // The caller asks for Z alone, but the stream must still carry everything. A mask taken at its
    // word would lose the intensities, classes and times checked below.
    opener.set_decompression_mask(LAYER_Z);
    {
      StandardOutputToFile redirection("piped.las");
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
  // A null reader is refused with a message and a false return, not dereferenced.
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(reader.open(nullptr)); }), "ERROR: no lasreader\n");
}

}  // namespace
}  // namespace quorvel
