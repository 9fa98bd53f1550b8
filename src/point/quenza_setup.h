#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "point/item.h"

namespace quorvel {

enum class Compressor : uint16_t { kNone, kPointwise, kPointwiseChunked, kLayeredChunked };

// The first point data format of LAS 1.4, whose points begin with a POINT14 item.
inline constexpr uint8_t kFirstExtendedPointType = 6;

// The layout of a point record together with the settings of its compressor: the content of the
// record that marks a file as LAZ. An operation that fails leaves its reason in `get_error`.
class QuenzaSetup {
 public:
  static constexpr uint32_t kDefaultChunkSize = 50000;
  // The bit of `options` that lays point formats 6 to 10 out with the older items.
  static constexpr uint32_t kCompatibilityLayout = 1;
  // The point data format of an item list that is no standard one.
  static constexpr uint8_t kUnknownPointType = 127;

  Compressor compressor = Compressor::kPointwiseChunked;
  uint16_t coder = 0;
  uint8_t version_major = 3;
  uint8_t version_minor = 3;
  uint16_t version_revision = 1;
  uint32_t options = 0;
  uint32_t chunk_size = kDefaultChunkSize;  // 0 or all bits set: chunks of varying size.
  int64_t number_of_special_evlrs = -1;
  int64_t offset_to_special_evlrs = -1;
  std::vector<LASitem> items;

  bool validate_compressor(Compressor candidate);
  bool validate_coder(uint16_t candidate);
  bool validate_item(const LASitem& item);
  // A `point_size` of 0 accepts any sum of sizes.
  bool validate_items(std::span<const LASitem> list, uint16_t point_size);
  bool check(uint16_t point_size);

  // Takes the items, and the compressor nearest to the requested one that suits them.
  bool setup(std::span<const LASitem> list, Compressor requested);
  bool set_chunk_size(uint32_t points);
  // Gives every item its codec version; `version` is that of the LAS 1.0 to 1.2 items.
  bool request_version(uint16_t version);

  // The items of a point data format. What `point_size` has beyond them becomes extra bytes; a
  // size that is too small draws a warning and counts as the format's own.
  std::optional<std::vector<LASitem>> setup_for_point_type(uint8_t point_type, uint16_t point_size);
  // The point data format that has these items, or `kUnknownPointType`.
  uint8_t standard_point_type(std::span<const LASitem> list);

  const std::string& get_error() const { return error_; }

 private:
  bool fail(const std::string& message);

  std::string error_;
};

// The record length of a point data format without extra bytes; 0 for an unknown format.
uint16_t base_point_size(uint8_t point_type);

}  // namespace quorvel
