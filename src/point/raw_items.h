#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "point/point_record.h"
#include "stream/byte_order.h"

// Converts between a point and its uncompressed record. This is the only place that knows both:
// the codecs work on records, everything else on points.

namespace quorvel {

// The POINT14 item, laid out exactly as in a file.
#pragma pack(push, 1)
struct Point14Item {
  int32_t X, Y, Z;
  uint16_t intensity;
  uint8_t return_number : 4;
  uint8_t number_of_returns : 4;
  uint8_t classification_flags : 4;
  uint8_t scanner_channel : 2;
  uint8_t scan_direction_flag : 1;
  uint8_t edge_of_flight_line : 1;
  uint8_t classification;
  uint8_t user_data;
  int16_t scan_angle;
  uint16_t point_source_ID;
  double gps_time;
};
#pragma pack(pop)
static_assert(sizeof(Point14Item) == LASitem::standard_size(LASitem::POINT14));

// An item whose bytes the point holds as they are.
template <auto Field, LASitem::Type Type>
struct RawCopiedItem {
  static constexpr size_t kSize = LASitem::standard_size(Type);

  static void read(const uint8_t* item, LASpointRecord& point) {
    std::memcpy(&(point.*Field), item, kSize);
  }
  static void write(const LASpointRecord& point, uint8_t* item) {
    std::memcpy(item, &(point.*Field), kSize);
  }
};

using RawGpsTime11 = RawCopiedItem<&LASpointRecord::gps_time, LASitem::GPSTIME11>;
using RawRgb = RawCopiedItem<&LASpointRecord::rgb, LASitem::RGB12>;
using RawRgbNir14 = RawCopiedItem<&LASpointRecord::rgb, LASitem::RGBNIR14>;
using RawWavepacket = RawCopiedItem<&LASpointRecord::wave_packet, LASitem::WAVEPACKET13>;

struct RawPoint10 {
  static constexpr size_t kSize = LASitem::standard_size(LASitem::POINT10);

  static void read(const uint8_t* item, LASpointRecord& point) {
    std::memcpy(static_cast<void*>(&point.legacy_fields()), item, sizeof(LegacyFields));
  }
  static void write(const LASpointRecord& point, uint8_t* item) {
    store(item, point.legacy_fields());
  }
};

struct RawPoint14 {
  static constexpr size_t kSize = LASitem::standard_size(LASitem::POINT14);

  static void read(const uint8_t* item, LASpointRecord& point);
  static void write(const LASpointRecord& point, uint8_t* item);
};

// Extra bytes that either side lacks are passed over when read and 0 when written.
struct RawByte {
  size_t size;

  void read(const uint8_t* item, LASpointRecord& point) const {
    std::copy_n(item, std::min(size, point.extra_bytes.size()), point.extra_bytes.begin());
  }
  void write(const LASpointRecord& point, uint8_t* item) const {
    const size_t common = std::min(size, point.extra_bytes.size());
    std::fill_n(std::copy_n(point.extra_bytes.begin(), common, item), size - common, uint8_t{0});
  }
};

// Calls `visit` with each item's converter and its offset in the record.
template <class Visit>
void for_each_raw_item(std::span<const LASitem> items, Visit visit) {
  size_t offset = 0;
  for (const LASitem& item : items) {
    // The commonest items are tested first: a jump table predicts worse.
    if (item.type == LASitem::POINT10) {
      visit(RawPoint10{}, offset);
    } else if (item.type == LASitem::GPSTIME11) {
      visit(RawGpsTime11{}, offset);
    } else if (item.type == LASitem::POINT14) {
      visit(RawPoint14{}, offset);
    } else if (item.type == LASitem::RGB12 || item.type == LASitem::RGB14) {
      visit(RawRgb{}, offset);
    } else if (item.type == LASitem::RGBNIR14) {
      visit(RawRgbNir14{}, offset);
    } else if (item.type == LASitem::WAVEPACKET13 || item.type == LASitem::WAVEPACKET14) {
      visit(RawWavepacket{}, offset);
    } else {
      visit(RawByte{item.size}, offset);
    }
    offset += item.size;
  }
}

// `items` must be valid, and `record` hold `record_size(items)` bytes.
inline void unpack_record(std::span<const LASitem> items, const uint8_t* record,
                          LASpointRecord& point) {
  for_each_raw_item(items, [&](auto raw, size_t offset) { raw.read(record + offset, point); });
}

// `unpack_record` for one layout, chosen once: reading calls it for every point. The items of the
// standard point formats get a converter with their sizes fixed when it is compiled; what follows
// them, and every other layout, goes item by item.
class RecordUnpacker {
 public:
  // The items must be valid.
  explicit RecordUnpacker(std::span<const LASitem> items = {});

  // `record` must hold `record_size` of the items.
  void unpack(const uint8_t* record, LASpointRecord& point) const { unpack_(rest_, record, point); }

 private:
  // Converts the standard items and hands what follows them in the record to the rest.
  using Unpack = void (*)(std::span<const LASitem> rest, const uint8_t* record,
                          LASpointRecord& point);

  Unpack unpack_ = nullptr;
  std::vector<LASitem> rest_;  // The items after those that `unpack_` converts itself.
};

inline void pack_record(std::span<const LASitem> items, const LASpointRecord& point,
                        uint8_t* record) {
  for_each_raw_item(items, [&](auto raw, size_t offset) { raw.write(point, record + offset); });
}

}  // namespace quorvel
