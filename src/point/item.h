#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel {

// One group of fields of a point record. A record in a file is a sequence of items.
struct LASitem {
  enum Type : uint16_t {
    BYTE = 0,
    POINT10 = 6,
    GPSTIME11 = 7,
    RGB12 = 8,
    WAVEPACKET13 = 9,
    POINT14 = 10,
    RGB14 = 11,
    RGBNIR14 = 12,
    WAVEPACKET14 = 13,
    BYTE14 = 14,
  };

  Type type = BYTE;
  uint16_t size = 0;
  uint16_t version = 0;  // Of the codec; 0 when uncompressed.

  // The bytes that an item of this type has; 0 for extra bytes, which come in any number.
  static constexpr uint16_t standard_size(Type item_type) {
    switch (item_type) {
      case POINT10: return 20;
      case POINT14: return 30;
      case GPSTIME11:
      case RGBNIR14: return 8;
      case RGB12:
      case RGB14: return 6;
      case WAVEPACKET13:
      case WAVEPACKET14: return 29;
      default: return 0;
    }
  }

  // Whether the item has this type, and a size that goes with it.
  constexpr bool matches_type(Type wanted) const {
    return type == wanted && (standard_size(type) == 0 ? size != 0 : size == standard_size(type));
  }

  bool operator==(const LASitem&) const = default;
};

constexpr size_t record_size(std::span<const LASitem> items) {
  size_t size = 0;
  for (const LASitem& item : items) size += item.size;
  return size;
}

// Where each item begins in a record.
inline std::vector<size_t> item_offsets(std::span<const LASitem> items) {
  std::vector<size_t> offsets;
  for (size_t offset = 0; const LASitem& item : items) {
    offsets.push_back(offset);
    offset += item.size;
  }
  return offsets;
}

}  // namespace quorvel
