/*
 * Checks a LAS writer against bytes assembled by hand and against the exact text of its messages.
 * Some tests write a scratch file and compare it with the expected bytes or read it back, others
 * keep the output in memory and look up header fields by their offset. Pipes and /dev/full serve
 * as outputs that cannot seek or cannot store anything, which brings out the warnings and errors.
 * A writer is opened, given points, in some tests finalized, and then closed; close answers the
 * size of the output in bytes, or a false value when writing failed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "las/hand_made_las.h"
#include "support/console.h"
#include "support/points.h"

namespace quorvel {
namespace {

using testing::EndsWith;
using testing::StartsWith;

// The results of write_point are dropped, so a caller learns of a failed write from close, as the
// full disk test does.
void write_points(LASwriter& writer, int count) {
  for (int i = 0; i < count; ++i) writer.write_point(LASpointRecord());
}

TEST(LasWriter, EveryVersionEqualsAFileLaidOutByHand) {
  const ScratchDirectory scratch;
  for (uint8_t minor = 0; minor <= 4; ++minor) {
    LASheader header;
    header.version_minor = minor;
    header.scale_offset() = {0.5, 0.5, 0.5, 100, 200, 300};
    header.add_vlr({"someone", 7}, {1, 2}, {.description = "two bytes"});
    header.vlr_lastiling = {3, 9, LAStiling::kBuffered | LAStiling::kReversible, 1, 2, 3, 4};
    header.vlr_lasoriginal = {{2, 1, 4, 3, 6, 5}, 77, {}};
    std::vector<Bytes> evlrs;
    // Extended records exist from LAS 1.4 on, so the older versions expect nothing after the
    // points.
    if (minor == 4) {
      header.evlrs.push_back({0, FixedText<16>("x"), 5, {}, {3}});
      evlrs.push_back(extended_record_bytes("x", 5, {3}));
    }
    write_las("out.las", {{100, 200, 300}, {100.5, 201, 301.5}}, header);

    const Bytes tiling = Bytes().put<uint32_t>(3, 9, 0xC0000000).put<float>(1, 2, 3, 4);
    // The bounds go into the header as 2, 1, 4, 3, 6, 5 and stand in the record as 1 to 6, so the
    // two values of a pair change places on the way out. The 120 zero bytes come from the member
    // left as {}.
    const Bytes original = Bytes().put<int64_t>(77).zeros(120).put<double>(1, 2, 3, 4, 5, 6);
    const std::vector vlrs{
        record_bytes("someone", 7, {1, 2}, "two bytes"),
        record_bytes("Vantorix", 10, tiling, "tile with buffer , reversible", 0xAABB),
        record_bytes("Vantorix", 20, original, "counters and bbox of original", 0xAABB)};
    // The unary plus makes an int of the uint8_t, which would otherwise print as a character.
    EXPECT_EQ(read_file("out.las"), las_bytes(minor, 2, vlrs, evlrs)) << +minor;
  }
}

TEST(LasWriter, EveryFieldOfEveryFormatStandsWhereTheStandardPutsIt) {
  const Bytes start = Bytes().put<int32_t>(1, -2, 3).put<uint16_t>(4);
  const Bytes time = Bytes().put<double>(8.5);
  // 0x5A packs return 2, 3 returns and the scan direction: 2 + 3 * 8 + 64 = 90. 0x86 is class 6
  // with the withheld bit: 6 + 128 = 134.
  const Bytes legacy = Bytes(start).put<uint8_t>(0x5A, 0x86, -30, 5).put<uint16_t>(7);
  // 0xB9 holds return 9 in the low half and 11 returns in the high half. 0x6C is 4 + 8 + 2 * 16 +
  // 64: the withheld bit taken from the legacy fields, overlap, scanner channel 2 and the scan
  // direction.
  const Bytes extended =
      Bytes(start).put<uint8_t>(0xB9, 0x6C, 6, 5).put<int16_t>(-5000, 7).append(time);
  const Bytes rgb = Bytes().put<uint16_t>(10, 11, 12);
  const Bytes nir = Bytes().put<uint16_t>(13);
  const Bytes wave(29, 14);
  // The index is the point format, so the order of the rows matters.
  const std::vector<Bytes> formats[] = {{legacy},
                                        {legacy, time},
                                        {legacy, rgb},
                                        {legacy, time, rgb},
                                        {legacy, time, wave},
                                        {legacy, time, rgb, wave},
                                        {extended},
                                        {extended, rgb},
                                        {extended, rgb, nir},
                                        {extended, wave},
                                        {extended, rgb, nir, wave}};

  const ScratchDirectory scratch;
  for (uint8_t format = 0; format <= 10; ++format) {
    const LASheader header = header_for(format, 2);
    write_las("out.las", header, 1, [](size_t, LASpointRecord& point) {
      point.legacy_fields() = {1, -2, 3, 4, 2, 3, 1, 0, 6, 0, 0, 1, -30, 5, 7};
      point.extended_fields() = {-5000, 2, ExtendedFields::kOverlap, 6, 9, 11};
      point.gps_time = 8.5;
      point.rgb = {10, 11, 12, 13};
      point.wave_packet.fill(14);
      point.extra_bytes = {15, 16};
    });
    const Bytes file = read_file("out.las");
    // The header and its records are copied from the file itself, up to the offset to the point
    // data at byte 96. The comparison below therefore tests the point record alone.
    Bytes expected(file.begin(), file.begin() + file.get<uint32_t>(96));
    for (const Bytes& item : formats[format]) expected.append(item);
    EXPECT_EQ(file, expected.put<uint8_t>(15, 16)) << +format;
    // Byte 107 holds the 32-bit point count, which stays 0 for the extended formats; their counts
    // stand in the 64-bit fields.
    EXPECT_EQ(file.get<uint32_t>(107), format < 6 ? 1U : 0U);
    if (format >= 6) {
      // The 64-bit counts by return begin at byte 255 with the first return, so return 9 is entry
      // 8.
      EXPECT_EQ(file.get<uint64_t>(255 + 8 * 8), 1U) << "ninth returns";
    }
  }
}

TEST(LasWriter, WritingNothingAnswersTheSizeOfTheFile) {
  LASheader header;
  header.add_vlr({"a", 1}, Bytes(10));
  header.add_vlr({"b", 2}, Bytes(10));
  LASwriterLAS writer;
  ASSERT_TRUE(writer.open_nothing(header));
  // Two records of 54 header bytes and 10 payload bytes follow the 227-byte header, which makes
  // 355.
  EXPECT_EQ(writer.close(true), 227 + 2 * (54 + 10));

  header.version_minor = 5;
  MemoryByteStreamOut memory;
  EXPECT_EQ(messages_of([&] { ASSERT_TRUE(writer.open(memory, header)); }),
            "WARNING: unknown version 1.5 (should be 1.0 or 1.1 or 1.2 or 1.3 or 1.4)\n"
            "WARNING: header->version_minor is 5. writing 4 instead.\n");
  // The size follows the version written, not the 5 asked for: a 1.4 header has 375 bytes, and 375
  // + 128 = 503.
  EXPECT_EQ(writer.close(true), 375 + 2 * (54 + 10));
  EXPECT_EQ(memory.data()[25], 4);
}

TEST(LasWriter, CloseCorrectsTheCountWhereItCanSeek) {
  LASheader header;
  header.number_of_point_records = 7;
  const std::string miscounted = "WARNING: written 5 points but expected 7 points\n";
  const auto messages_with = [&header](ByteStreamOut& stream) {
    LASwriterLAS writer;
    EXPECT_TRUE(writer.open(stream, header));
    write_points(writer, 5);
    // Five points of 20 bytes make 327 bytes in all. The size is the same whether or not the count
    // in the header could be corrected.
    return messages_of([&] { EXPECT_EQ(writer.close(true), 227 + 5 * 20); });
  };
  MemoryByteStreamOut memory;
  EXPECT_EQ(messages_with(memory), miscounted);
  EXPECT_EQ(load<uint32_t>(&memory.data()[107]), 5U);

  // The read end stays open inside pipe, since writing to a pipe without a reader fails. Nobody
  // reads from it, so the output has to fit the buffer of the pipe.
  File::Pipe pipe = File::create_pipe().value();
  FileByteStreamOut piped(std::move(pipe.write_end));
  EXPECT_EQ(
      messages_with(piped),
      miscounted + "WARNING: stream not seekable. cannot update header from 7 to 5 points.\n");
}

TEST(LasWriter, KeepsTheOnlyCountOfExtendedPointsBeforeLas14) {
  const ScratchDirectory scratch;
  LASheader header = header_for(6);
  // LAS 1.2 has no 64-bit counts. Were the 32-bit fields left at 0, as they are for this format in
  // LAS 1.4, a reader would find no points.
  header.version_minor = 2;
  write_las("out.las", header, 3, [](size_t, LASpointRecord&) {});
  const Bytes file = read_file("out.las");
  EXPECT_EQ(file.get<uint32_t>(107), 3U);
  EXPECT_EQ(file.get<uint32_t>(111), 3U);
  EXPECT_EQ(read_input("-i out.las").points.size(), 3U);
}

TEST(LasWriter, FinalizingNeedsAnOpenStreamThatSeeks) {
  const LASheader header;
  LASwriterLAS writer;
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(writer.finalize_header(header, true, false)); }),
            "ERROR: stream pointer is zero\n");
  File::Pipe pipe = File::create_pipe().value();
  FileByteStreamOut piped(std::move(pipe.write_end));
  ASSERT_TRUE(writer.open(piped, header));
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(writer.finalize_header(header, true, false)); }),
            "WARNING: stream not seekable. cannot update header.\n");
  // The refused update does no harm to the writer, which still closes with the full size.
  EXPECT_EQ(writer.close(true), 227);
}

TEST(LasWriter, CountsBeyond32BitsSaturateBeforeLas14) {
  for (const uint8_t minor : Bytes{2, 4}) {
    LASheader header;
    header.version_minor = minor;
    MemoryByteStreamOut memory;
    const std::string messages = messages_of([&] {
      LASwriterLAS writer;
      ASSERT_TRUE(writer.open(memory, header));
      // The count is set by hand instead of writing four billion points. Cut to 32 bits, 2^32 + 1
      // would become 1, which differs from both values expected below.
      writer.points_written = writer.inventory.number_of_point_records = (int64_t{1} << 32) + 1;
      EXPECT_TRUE(writer.finalize_header(header, true, false));
    });
    EXPECT_EQ(load<uint32_t>(&memory.data()[107]), minor == 2 ? UINT32_MAX : 0);
    EXPECT_EQ(messages,
              minor == 2 ? "WARNING: too many points in LAS 1.2 file. limit is 4294967295.\n" : "");
  }
}

TEST(LasWriter, RewritesTheAttributeDescriptors) {
  const ScratchDirectory scratch;
  LASheader header = header_for(0, 1);
  LASextraAttribute attribute;
  attribute.data_type = 1;
  header.attribute_set.add_attribute(attribute);
  // This record stands before the descriptors, so rewriting them has to find their place behind
  // it.
  header.add_vlr({"before", 1}, {1, 2, 3});
  header.add_vlr(kExtraBytes, header.attribute_set.to_payload());
  LASwriterLAS writer;
  ASSERT_TRUE(writer.open_file("out.las", header));
  // The payload made above still has the old maximum; the 99 exists in the attribute set alone
  // until finalize_header writes it.
  header.attribute_set.attribute(0).max[0] = 99;
  ASSERT_TRUE(writer.finalize_header(header, false, true) && writer.close(true));
  EXPECT_EQ(read_input("-i out.las").header.attribute_set.attribute(0).max[0], 99U);
}

TEST(LasWriter, FullDiskReachesTheCaller) {
  for (const int count : {1, 20000}) {
    LASwriterLAS writer;
    // Opening succeeds because the header is still in the buffer; the device refuses the data when
    // the buffer is flushed.
    ASSERT_TRUE(writer.open_file("/dev/full", LASheader()));
    const std::string messages = messages_of([&] {
      write_points(writer, count);
      EXPECT_FALSE(writer.close(true));
    });
    EXPECT_THAT(messages, StartsWith("ERROR: cannot write to '/dev/full'"));
  }
}

// A buffer that fills exactly at a field makes the full disk fail there.
TEST(LasWriter, FullDiskNamesTheHeaderFieldThatFailed) {
  struct Case {
    uint8_t minor;
    int buffer_size;
    const char* field;
  };
  // min_z ends at byte 227 and so fills a buffer of 227. With 228, the next field, bytes 227 to
  // 234, no longer fits. With 236, the waveform field fits and the one from byte 235 on does not.
  const Case cases[] = {
      {3, 227, "header->min_z"},
      {3, 228, "start_of_waveform_data_packet_record"},
      {4, 236, "header->start_of_first_extended_variable_length_record"},
  };
  for (const Case& c : cases) {
    LASheader header;
    header.version_minor = c.minor;
    LASwriterLAS writer;
    const std::string messages = messages_of([&] {
      EXPECT_FALSE(writer.open_file("/dev/full", header, {.io_buffer_size = c.buffer_size}));
    });
    EXPECT_THAT(messages, StartsWith("ERROR: cannot write to '/dev/full'"));
    EXPECT_THAT(messages, EndsWith(std::string("\nERROR: writing ") + c.field + "\n")) << c.field;
  }
}

}  // namespace
}  // namespace quorvel
