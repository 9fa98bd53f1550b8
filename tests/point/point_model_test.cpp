/*
 * Checks the model of a point in memory against its raw bytes: number conversion, item layouts,
 * extra attributes, the header's records, and the mapping between legacy and extended fields.
 * Layout tests let a QuenzaSetup derive the items of a format, and a LASpointRecord is then
 * initialised from a format or its items before raw records are unpacked into it or written from
 * it. Expected values are mostly written out as literal bytes or sizes, so a change to the stored
 * form shows up here. One test instead compares two ways of unpacking with each other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "point/header.h"
#include "point/quenza_setup.h"
#include "point/random.h"
#include "point/raw_items.h"
#include "support/console.h"
#include "support/files.h"

namespace quorvel {
namespace {

using enum LASitem::Type;
using testing::ElementsAre;

TEST(Rounding, IsHalfAwayFromZeroAndDefinedForEveryValue) {
  EXPECT_EQ(round_checked<int32_t>(2.5), 3);
  EXPECT_EQ(round_checked<int32_t>(-2.5), -3);
  // The fraction .4 rounds back to the limit, so the range must be checked after rounding and not
  // before.
  EXPECT_EQ(round_checked<int32_t>(2147483647.4), INT32_MAX);
  EXPECT_EQ(round_checked<int32_t>(-2147483648.4), INT32_MIN);
  // Rounding half away from zero takes the first two to 2147483648 and -2147483649, each one
  // beyond int32_t. These, infinity and NaN give no value instead of a wrong one.
  for (const double value : {2147483647.5, -2147483648.5, HUGE_VAL, std::nan("")}) {
    EXPECT_FALSE(round_checked<int32_t>(value)) << value;
  }
  // 2 to the power of 63 is one more than INT64_MAX, so clamping has to catch it before the cast.
  // NaN clamps to 0, and wrapping takes 257 modulo 256.
  EXPECT_EQ(truncate_clamped<int64_t>(0x1p63), INT64_MAX);
  EXPECT_EQ(truncate_clamped<uint8_t>(-1e300), 0);
  EXPECT_EQ(truncate_clamped<int16_t>(std::nan("")), 0);
  EXPECT_EQ(truncate_wrapped<uint8_t>(257.9), 1);
}

TEST(ProcessRandom, KeepsItsSequence) {
  // The generator is used through static calls, so draws made earlier in the process would shift
  // the sequence without this seed. The braces below evaluate the draws from left to right.
  ProcessRandom::seed(ProcessRandom::kInitialState);
  const std::array draws{ProcessRandom::draw(), ProcessRandom::draw(), ProcessRandom::draw()};
  EXPECT_THAT(draws, ElementsAre(41, 18467, 6334));
}

TEST(Layouts, EveryFormatHasItsSizeAndIsRecognisedByItsItems) {
  const std::array<uint16_t, 11> sizes{20, 28, 26, 34, 57, 63, 30, 36, 38, 59, 67};
  QuenzaSetup setup;
  for (uint8_t format = 0; format < sizes.size(); ++format) {
    EXPECT_EQ(base_point_size(format), sizes[format]);
    // The three bytes beyond the base size must come back as one trailing item, BYTE for formats 0
    // to 5 and BYTE14 from 6 on. They must not hinder recognising the format.
    const auto items = setup.setup_for_point_type(format, sizes[format] + 3).value();
    EXPECT_EQ(items.back(), (LASitem{format < 6 ? BYTE : BYTE14, 3}));
    EXPECT_EQ(setup.standard_point_type(items), format);
  }
  EXPECT_FALSE(setup.setup_for_point_type(11, 100));
  EXPECT_EQ(setup.get_error(), "point type 11 unknown (Quenza v3.3r1)");
  // These items add up to the 34 bytes of format 3, but the colour stands before the time. Order
  // counts, so no standard format matches.
  const std::vector<LASitem> shuffled{{POINT10, 20}, {RGB12, 6}, {GPSTIME11, 8}};
  EXPECT_EQ(setup.standard_point_type(shuffled), QuenzaSetup::kUnknownPointType);
}

TEST(Layouts, ShortRecordsWarnAndCompatibleOnesUseTheOlderItems) {
  QuenzaSetup setup;
  EXPECT_EQ(messages_of([&] { EXPECT_EQ(record_size(*setup.setup_for_point_type(3, 30)), 34U); }),
            "WARNING: point size 30 too small by 4 bytes for point type 3. assuming point_size of "
            "34\n");
  // In this layout format 8 is expressed in older items: 20 + 8 + 6 bytes and 7 plain bytes make
  // 41, more than the 38 asked for.
  setup.options = QuenzaSetup::kCompatibilityLayout;
  EXPECT_THAT(*setup.setup_for_point_type(8, 38),
              ElementsAre(LASitem{POINT10, 20}, LASitem{GPSTIME11, 8}, LASitem{RGB12, 6},
                          LASitem{BYTE, 7}));
}

TEST(Layouts, CompressorAndCodecVersionsSuitTheItems) {
  const std::vector<LASitem> extended{{POINT14, 30}, {RGB14, 6}, {BYTE14, 2}};
  const std::vector<LASitem> legacy{{POINT10, 20}, {GPSTIME11, 8}, {WAVEPACKET13, 29}};
  QuenzaSetup setup;
  EXPECT_FALSE(setup.setup(extended, Compressor::kPointwiseChunked));
  ASSERT_TRUE(setup.setup(extended, Compressor::kLayeredChunked) && setup.request_version(2));
  EXPECT_THAT(setup.items,
              ElementsAre(LASitem{POINT14, 30, 3}, LASitem{RGB14, 6, 3}, LASitem{BYTE14, 2, 3}));

  // The layered setup above left a chunk size behind, and setup() keeps one that is not 0.
  // Clearing it lets the default be chosen again.
  setup.chunk_size = 0;
  ASSERT_TRUE(setup.setup(legacy, Compressor::kLayeredChunked) && setup.request_version(2));
  EXPECT_EQ(setup.compressor, Compressor::kPointwiseChunked);
  EXPECT_EQ(setup.chunk_size, QuenzaSetup::kDefaultChunkSize);
  EXPECT_THAT(setup.items, ElementsAre(LASitem{POINT10, 20, 2}, LASitem{GPSTIME11, 8, 2},
                                       LASitem{WAVEPACKET13, 29, 1}));
  EXPECT_FALSE(setup.request_version(3));
  EXPECT_EQ(setup.get_error(), "version larger than 2 not supported (Quenza v3.3r1)");

  ASSERT_TRUE(setup.setup(legacy, Compressor::kNone));
  EXPECT_FALSE(setup.request_version(1));
  EXPECT_EQ(setup.get_error(), "without compression version is always 0 (Quenza v3.3r1)");
}

TEST(Layouts, InvalidItemsAreNamed) {
  // Each item is checked alone against a point size of 28. The last one is valid in itself, so
  // only the sum gives it away; an unknown type is reported by its type, size and version numbers.
  const std::pair<LASitem, std::string> cases[] = {
      {{BYTE, 0}, "BYTE has size < 1"},
      {{POINT10, 21}, "POINT10 has size != 20"},
      {{WAVEPACKET13, 29, 2}, "WAVEPACKET13 has version > 1"},
      {{POINT14, 30, 1}, "POINT14 has version != 0 and != 2 and != 3 and != 4"},
      {{WAVEPACKET14, 29, 999}, "WAVEPACKET14 has version != 0 and != 3 and != 4"},
      {{LASitem::Type{3}, 4, 5}, "item unknown (3,4,5)"},
      {{POINT10, 20, 2}, "point has size of 28 but items only add up to 20 bytes"},
  };
  for (const auto& [item, error] : cases) {
    QuenzaSetup setup;
    setup.items = {item};
    EXPECT_FALSE(setup.check(28));
    EXPECT_EQ(setup.get_error(), error + " (Quenza v3.3r1)");
  }
}

TEST(ExtraAttributes, RoundHalfAwayFromZeroThroughScaleAndOffset) {
  struct Case {
    uint8_t data_type, options;
    double value;
    Bytes stored;
    double decoded;
  };
  // Scale and offset are set for each case but count only where the options ask for them: with
  // 0x18, (101.234 - 100) / 0.01 = 123.4 is stored as 123 and read back as 101.23. A negative
  // value becomes 0 in an unsigned type, while 300 wraps to 44 in one byte. Type 16 stores two
  // numbers, of which only the first gets the value. Type 0 takes its size from the options and
  // holds no number.
  const Case cases[] = {
      {4, 0, -2.5, Bytes().put<int16_t>(-3), -3},
      {3, 0, -2.5, Bytes().put<uint16_t>(0), 0},
      {1, 0, 300, Bytes{44}, 44},
      {5, 0, 4e9, Bytes().put<uint32_t>(4e9), 4e9},
      {6, 0x18, 101.234, Bytes().put<int32_t>(123), 101.23},
      {9, 0, 0.25, Bytes().put<float>(0.25), 0.25},
      {16, 0, -7.5, Bytes().put<int32_t>(-8, 0), -8},
      {0, 5, 9, Bytes().zeros(5), 0},
  };
  for (const Case& c : cases) {
    LASextraAttribute attribute;
    attribute.data_type = c.data_type;
    attribute.options = c.options;
    attribute.scale[0] = 0.01;
    attribute.offset[0] = 100;
    Bytes bytes(attribute.get_size());
    attribute.encode_value(bytes.data(), c.value);
    EXPECT_EQ(bytes, c.stored) << +c.data_type;
    EXPECT_DOUBLE_EQ(attribute.decode_value(bytes.data()), c.decoded) << +c.data_type;
  }
}

TEST(ExtraAttributes, OneBeyondThePointReadsAsZeroAndIsNotWritten) {
  LASextraAttributeSet set;
  LASextraAttribute attribute;
  // An attribute still at its initial data type is refused and takes up no index, so the two added
  // below are 0 and 1.
  EXPECT_EQ(set.add_attribute(attribute), -1);
  attribute.data_type = 6;
  set.add_attribute(attribute);
  attribute.name = "second";
  set.add_attribute(attribute);
  EXPECT_EQ(set.attribute_offset("second"), 4);

  LASpointRecord point;
  // A record of 26 bytes in format 0 has 6 extra bytes. The first attribute fills four of them,
  // the second would need bytes 4 to 7 and is left out whole, and index 2 does not exist.
  ASSERT_TRUE(point.init_for_type(nullptr, 0, 26, &set));
  for (const size_t index : {0U, 1U, 2U}) point.set_attribute_value(index, 7);
  EXPECT_THAT(point.extra_bytes, ElementsAre(7, 0, 0, 0, 0, 0));
  EXPECT_EQ(point.attribute_value(1), 0);
}

TEST(Header, OffsetToPointDataFollowsTheRecords) {
  LASheader header;
  header.add_vlr({"a", 1}, Bytes(10), {.description = "first"});
  header.add_vlr({"b", 1}, {});
  header.add_vlr({"c", 1}, Bytes(1));
  // Adding the same user and record id again replaces the record in its place. The payloads are
  // now 4, 0 and 1 bytes, hence the 5 below, and the description survives because it is asked to.
  header.add_vlr({"a", 1}, Bytes(4), {.keep_description = true});
  EXPECT_EQ(header.offset_to_point_data(), 227U + 3 * 54 + 5);
  EXPECT_EQ(header.vlrs[0].description, "first");
  EXPECT_FALSE(header.delete_vlr({"a", 2}));
  EXPECT_TRUE(header.delete_vlr({"a", 1}));
  // Deletion moves the last record into the gap, so "c" and not "b" comes first. Indexes into the
  // records do not survive it.
  EXPECT_EQ(header.vlrs[0].user_id, "c");
  EXPECT_EQ(header.offset_to_point_data(), 227U + 2 * 54 + 1);
}

// The converters chosen for a layout must give what converting item by item gives: for every
// format, with and without extra bytes, and for a layout in no standard order.
TEST(Layouts, UnpackingAsAWholeMatchesUnpackingItemByItem) {
  std::vector<std::vector<LASitem>> layouts;
  for (uint8_t type = 0; type <= 10; ++type) {
    for (const int extra : {0, 7}) {
      const uint16_t size = static_cast<uint16_t>(base_point_size(type) + extra);
      layouts.push_back(*QuenzaSetup().setup_for_point_type(type, size));
    }
  }
  layouts.push_back(
      {{LASitem::POINT10, 20, 0}, {LASitem::RGB12, 6, 0}, {LASitem::GPSTIME11, 8, 0}});
  // A fixed seed makes a mismatch repeatable.
  std::mt19937 random(23);
  for (const std::vector<LASitem>& items : layouts) {
    LASpointRecord whole, by_item;
    ASSERT_TRUE(whole.init_for_items(nullptr, items));
    ASSERT_TRUE(by_item.init_for_items(nullptr, items));
    // One unpacker serves all the records of its layout, and both points are reused, so a field
    // left over from an earlier round shows as a difference.
    const RecordUnpacker unpacker(items);
    for (int round = 0; round < 20; ++round) {
      std::vector<uint8_t> record(record_size(items));
      for (uint8_t& byte : record) byte = static_cast<uint8_t>(random());
      unpacker.unpack(record.data(), whole);
      unpack_record(items, record.data(), by_item);
      ASSERT_EQ(whole, by_item) << items.size() << " items of " << record.size() << " bytes";
    }
  }
}

TEST(ExtendedPoints, MirrorThemselvesInTheLegacyFields) {
  struct Case {
    int number, count, classification, scan_angle;
    std::array<int, 4> legacy;
  };
  // Eight returns of nine become 6 of 7, but nine of nine become 7 of 7, so a last return stays
  // last. Classes above 31 become 0. The angle counts in steps of 0.006 degrees: 84 gives 0.504
  // and rounds to 1, 83 gives 0.498 and rounds to 0, and -30000 gives -180, clamped to -128.
  const Case cases[] = {
      {2, 3, 31, 15000, {2, 3, 31, 90}},
      {8, 9, 40, -30000, {6, 7, 0, -128}},
      {9, 9, 32, 84, {7, 7, 0, 1}},
      {6, 15, 2, -83, {6, 7, 2, 0}},
  };
  for (const Case& c : cases) {
    const Bytes record = Bytes()
                             .zeros(14)
                             .put<uint8_t>(c.number | c.count << 4, 0, c.classification, 0)
                             .put<int16_t>(c.scan_angle)
                             .zeros(10);
    LASpointRecord point;
    RawPoint14::read(record.data(), point);
    const std::array<int, 4> legacy{point.return_number, point.number_of_returns,
                                    point.classification, point.scan_angle_rank};
    EXPECT_EQ(legacy, c.legacy);
  }
}

TEST(ExtendedPoints, AreWrittenWithTheWiderClassWhereTheLegacyOneIsZero) {
  LASpointRecord point;
  ASSERT_TRUE(point.init_for_type(nullptr, 6, 30));
  point.extended_classification = 40;
  Bytes record(30);
  RawPoint14::write(point, record.data());
  EXPECT_EQ(record[16], 40);
  // A legacy class other than 0 wins over the extended one, which still holds 40.
  point.classification = 2;
  RawPoint14::write(point, record.data());
  EXPECT_EQ(record[16], 2);
}

TEST(ExtendedPoints, AreDerivedFromLegacyOnes) {
  LASpointRecord legacy;
  legacy.return_number = 2;
  legacy.number_of_returns = 3;
  legacy.classification = 6;
  legacy.withheld_flag = 1;
  legacy.scan_angle_rank = -90;
  LASpointRecord extended;
  ASSERT_TRUE(extended.init_for_type(nullptr, 6, 30));
  extended.copy_values_from(legacy);
  // Written directly or after copying, the legacy point must give the same bytes: 0x32 is return 2
  // of 3, 4 is the withheld flag, and -90 degrees / 0.006 is -15000.
  for (const LASpointRecord& point : {legacy, extended}) {
    Bytes record(30);
    RawPoint14::write(point, record.data());
    EXPECT_EQ(record, Bytes().zeros(14).put<uint8_t>(0x32, 4, 6, 0).put<int16_t>(-15000).zeros(10));
  }
}

}  // namespace
}  // namespace quorvel
