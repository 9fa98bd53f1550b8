/*
 * Checks that the byte streams behave alike whether they lie on memory, a file or a pipe, and
 * whatever their buffer size. Input tests move by seek and skip, then read, and follow the
 * position, the end of the data and the fence, a limit that reads may not cross. Small buffers
 * force the window to be refilled in the middle of a value or line. Output tests overwrite and
 * append through each kind of stream and compare the results, and the last one follows a write
 * error to its message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <tuple>

#include "stream/file_byte_stream.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

// All bytes are written before anything reads, so they must fit into the system's pipe buffer or
// the write would block. The write end goes away with the local pipe on return; while it stayed
// open, a reader at the end would wait instead of meeting the end.
FileByteStreamIn pipe_holding(const Bytes& bytes, int buffer_size) {
  File::Pipe pipe = File::create_pipe().value();
  EXPECT_TRUE(pipe.write_end.write(bytes));
  return FileByteStreamIn(std::move(pipe.read_end), buffer_size);
}

TEST(ByteStreamIn, ReadsBothByteOrdersAndSignalsTheEnd) {
  const Bytes bytes{1, 2, 3, 4, 5, 6, 7};
  MemoryByteStreamIn stream(bytes);
  EXPECT_EQ(stream.read_le<uint16_t>(), 0x0201);
  EXPECT_EQ(stream.read_be<uint32_t>(), 0x03040506U);
  // Only the byte 7 is left, too little for two bytes.
  EXPECT_THROW(stream.read_le<uint16_t>(), EndOfData);
  EXPECT_FALSE(stream.seek(8));
  EXPECT_FALSE(stream.seek_from_end(-1));
  // The position just behind the last byte is a valid target, though nothing can be read there; 8
  // is not.
  ASSERT_TRUE(stream.seek(7));
  EXPECT_THROW(stream.read_byte(), EndOfData);
  ASSERT_TRUE(stream.seek_from_end(7));
  EXPECT_EQ(stream.read_byte(), 1);
}

TEST(ByteStreamIn, FileGivesItsBytesWhateverTheBufferAndTheSeeks) {
  const ScratchDirectory scratch;
  Bytes bytes(251);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  write_file("data", bytes);
  std::mt19937 random(1);
  for (const int buffer_size : {1, 7, 64, 1000}) {
    const auto stream = FileByteStreamIn::open("data", buffer_size);
    for (int step = 0; step < 500; ++step) {
      // The largest draws reach 199 + 19 + 30 = 248 of the 251 bytes, so no step can run into the
      // end.
      const auto start = static_cast<int64_t>(random() % 200);
      const size_t skipped = random() % 20;
      const size_t count = 1 + random() % 30;
      ASSERT_TRUE(stream->seek(start) && stream->skip(skipped));
      const uint8_t* taken = stream->take(count);
      ASSERT_TRUE(std::equal(taken, taken + count, bytes.data() + start + skipped));
      ASSERT_EQ(stream->tell(), start + static_cast<int64_t>(skipped + count));
    }
  }
}

// What a read at this position throws.
std::string outcome_of_reading(ByteStreamIn& stream, int64_t position, size_t count) {
  if (!stream.seek(position)) return "no seek";
  try {
    stream.take(count);
  } catch (const PastFence&) {
    return "fence";
  } catch (const EndOfData&) {
    return "end";
  }
  return "read";
}

TEST(ByteStreamIn, ReadsStopAtTheFenceWhereverTheWindowEnds) {
  const ScratchDirectory scratch;
  Bytes bytes(100);
  std::iota(bytes.begin(), bytes.end(), uint8_t{0});
  write_file("data", bytes);
  // With the fence at 50, five bytes from 45 end exactly on it and are allowed, while a sixth
  // would cross it.
  const std::tuple<int64_t, size_t, const char*> cases[] = {
      {45, 5, "read"},  {45, 6, "fence"},  {50, 1, "fence"},  {60, 1, "fence"},
      {20, 30, "read"}, {20, 31, "fence"}, {0, 100, "fence"},
  };
  MemoryByteStreamIn memory(bytes);
  // Size 0 stands for the stream in memory, the others for a file with that buffer.
  for (const int buffer_size : {0, 1, 7, 64, 1000}) {
    SCOPED_TRACE(buffer_size);
    const auto file = FileByteStreamIn::open("data", std::max(buffer_size, 1));
    ByteStreamIn& stream = buffer_size == 0 ? static_cast<ByteStreamIn&>(memory) : *file;
    // A fence set while the window holds bytes behind it.
    ASSERT_EQ(outcome_of_reading(stream, 0, 10), "read");
    stream.set_fence(50);
    for (const auto& [position, count, outcome] : cases) {
      EXPECT_EQ(outcome_of_reading(stream, position, count), outcome) << position << " " << count;
    }
    // A read that fails there stops at the fence, not at the end of the window.
    ASSERT_EQ(outcome_of_reading(stream, 48, 4), "fence");
    EXPECT_EQ(stream.tell(), 50);
    EXPECT_TRUE(stream.at_end());
    // Past the end of the data, the end is what a read meets.
    stream.set_fence(200);
    EXPECT_EQ(outcome_of_reading(stream, 98, 3), "end");
    stream.set_fence(ByteStreamIn::kNoFence);
    // This leaves the position far behind the next fence, so the seek to 5 has to bring the fence
    // back into effect.
    ASSERT_EQ(outcome_of_reading(stream, 60, 40), "read");
    stream.set_fence(10);
    ASSERT_TRUE(stream.seek(5));
    EXPECT_EQ(stream.read_le<uint32_t>(), 0x08070605U);
    // The read ended at 9, and where the stream can seek, a skip passes the fence at 10 and lands
    // on 39.
    EXPECT_TRUE(stream.skip(30));
    EXPECT_EQ(stream.tell(), 39);
    stream.set_fence(ByteStreamIn::kNoFence);
  }

  // A line ends at the fence, and where the stream cannot seek, so does a skip.
  FileByteStreamIn pipe = pipe_holding(bytes, 16);
  // Byte 30 is the first one out of reach: the second line holds bytes 11 to 29, which makes 19.
  pipe.set_fence(30);
  std::string line;
  ASSERT_TRUE(pipe.read_line(line));
  EXPECT_EQ(line.size(), 10U);  // Byte 10 is a newline.
  ASSERT_TRUE(pipe.read_line(line));
  EXPECT_EQ(line.size(), 19U);
  EXPECT_FALSE(pipe.read_line(line));
  pipe.set_fence(40);
  // From 30 the skip would reach 50. It fails, but has used up the bytes as far as the fence.
  EXPECT_FALSE(pipe.skip(20));
  EXPECT_EQ(pipe.tell(), 40);
  pipe.set_fence(ByteStreamIn::kNoFence);
  EXPECT_EQ(pipe.read_byte(), 40);
}

TEST(ByteStreamIn, PipeCannotSeekButSkips) {
  FileByteStreamIn stream = pipe_holding(Bytes().zeros(100).put<uint8_t>(42), 16);
  EXPECT_FALSE(stream.can_seek());
  EXPECT_FALSE(stream.seek(0));
  ASSERT_TRUE(stream.skip(100));
  EXPECT_EQ(stream.tell(), 100);
  EXPECT_EQ(stream.read_byte(), 42);
  EXPECT_FALSE(stream.skip(1));
}

TEST(ByteStreamIn, AbsurdBlockSizeAllocatesOnlyWhatIsThere) {
  FileByteStreamIn stream = pipe_holding(Bytes().zeros(100), 16);
  std::vector<uint8_t> block;
  EXPECT_THROW(stream.read_block(block, uint64_t{1} << 60), EndOfData);
  // The claimed size is 2 to the power of 60, so the block may grow only as bytes arrive.
  EXPECT_LT(block.capacity(), 1000U);
}

TEST(ByteStreamIn, LinesMayBeLongAndEndEitherWay) {
  const std::string long_line(5000, 'x');
  // With a buffer of two bytes, the first carriage return and its newline fall into different
  // fills. The last line has no line break and still counts.
  FileByteStreamIn stream = pipe_holding(Bytes().text("a\r\n\n" + long_line + "\nlast"), 2);
  std::vector<std::string> lines;
  for (std::string line; stream.read_line(line);) lines.push_back(line);
  EXPECT_THAT(lines, testing::ElementsAre("a", "", long_line, "last"));
}

TEST(ByteStreamOut, AllStreamsOverwriteAfterASeek) {
  const ScratchDirectory scratch;
  MemoryByteStreamOut memory(2);
  CountingByteStreamOut counting;
  const auto file = FileByteStreamOut::open("data", 3);
  for (ByteStreamOut* stream : std::array<ByteStreamOut*, 3>{&memory, &counting, file.get()}) {
    ASSERT_TRUE(stream->write_text("abcdefg") && stream->seek(1));
    // 0x4243 is "BC", written over "bc" at position 1. The seek to the end then goes to 7, not 3,
    // so that "89" is appended and the position becomes 9.
    ASSERT_TRUE(stream->write_be<uint16_t>(0x4243));
    EXPECT_EQ(stream->tell(), 3);
    ASSERT_TRUE(stream->seek_to_end() && stream->print("%d", 89));
    EXPECT_EQ(stream->tell(), 9);
    EXPECT_TRUE(stream->close());
  }
  EXPECT_EQ(read_text("data"), "aBCdefg89");
  EXPECT_EQ(Bytes().append(memory.data()), read_file("data"));
}

TEST(ByteStreamOut, FullDiskIsReportedOnceWithTheName) {
  const std::string messages = messages_of([] {
    const auto stream = FileByteStreamOut::open("/dev/full");
    // The stream may hold the text back, so the result is not checked here; the failure must show
    // at close() at the latest. Later writes fail too, but without a second message.
    stream->write_text("lost");
    EXPECT_FALSE(stream->close());
    EXPECT_FALSE(stream->write_text("more"));
  });
  EXPECT_EQ(messages, "ERROR: cannot write to '/dev/full' (No space left on device)\n");
}

}  // namespace
}  // namespace quorvel
