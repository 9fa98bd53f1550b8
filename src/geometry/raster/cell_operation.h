#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "point/point_record.h"

namespace quorvel {

// How one layer of a tile keeps its cells. A layer of 8 bits or more keeps cell i at byte
// i x bits / 8, little-endian. Narrower fields share bytes: `high_first` puts the field of the
// lowest cell in the highest bits of its byte (nibbles, 2-bit counters), otherwise in the lowest
// (masks, 2-bit return types).
struct RasterLayer {
  uint8_t bits = 0;  // 0 ends the list.
  bool high_first = false;

  // Every layer starts on a 4-byte boundary.
  static constexpr uint32_t bytes_for(uint32_t bits, uint32_t cells) {
    return (bits * cells + 31) / 32 * 4;
  }
};

using RasterLayers = std::array<RasterLayer, 3>;

// What the operations of a raster share and may change besides the cells.
struct RasterState {
  std::array<int32_t, 2> current_value{};
  int32_t value_min = INT32_MAX;
  int32_t value_max = INT32_MIN;
  uint32_t overflow_count = 0;
  bool track_range = false;
  int32_t quotient_class = 0;
  std::array<double, 3> step{1.0, 1.0, 1.0};

  // A z step of this size leaves the cells undivided in z: their centre lies at z 0.
  static constexpr double kNoZSteps = 2e307;

  // The centre of the cell that a world coordinate lies in, along one axis.
  double cell_centre(Axis axis, double world) const {
    if (axis == kZ && step[kZ] == kNoZSteps) return 0.0;
    return (std::floor(world / step[axis]) + 0.5) * step[axis];
  }

  void widen_range(int32_t value) {
    if (!track_range) return;
    if (value < value_min) value_min = value;
    if (value > value_max) value_max = value;
  }
  void raise_max(int64_t value) {
    if (track_range && value > value_max) value_max = static_cast<int32_t>(value);
  }
};

// One cell of a tile buffer, seen through the layers of its raster.
class RasterCell {
 public:
  RasterCell(uint8_t* buffer, const std::array<uint32_t, 3>& offsets, const RasterLayers& layers,
             uint32_t index)
      : buffer_(buffer), offsets_(offsets), layers_(layers), index_(index) {}

  // Part `part` of the cell's field in a layer of 8 bits or more, as a T.
  template <class T>
  T get(size_t layer, size_t part = 0) const {
    T value;
    std::memcpy(&value, address(layer, part, sizeof(T)), sizeof(T));
    return value;
  }
  template <class T>
  void put(size_t layer, T value, size_t part = 0) {
    std::memcpy(address(layer, part, sizeof(T)), &value, sizeof(T));
  }

  // The cell's field in a layer of 1, 2 or 4 bits.
  uint32_t small(size_t layer) const {
    return uint32_t{*small_byte(layer)} >> shift(layer) & small_mask(layer);
  }
  void put_small(size_t layer, uint32_t value) {
    uint8_t& byte = *small_byte(layer);
    const uint32_t mask = small_mask(layer) << shift(layer);
    byte = static_cast<uint8_t>((byte & ~mask) | (value << shift(layer) & mask));
  }

  // Makes the cell read as empty in every layer. True when a bit changed.
  bool clear();

 private:
  uint8_t* address(size_t layer, size_t part, size_t size) const {
    return buffer_ + offsets_[layer] + size_t{index_} * (layers_[layer].bits / 8U) + part * size;
  }
  uint8_t* small_byte(size_t layer) const {
    return buffer_ + offsets_[layer] + index_ * layers_[layer].bits / 8U;
  }
  uint32_t small_mask(size_t layer) const { return (1U << layers_[layer].bits) - 1; }
  uint32_t shift(size_t layer) const {
    const uint32_t bits = layers_[layer].bits;
    const uint32_t position = index_ % (8 / bits) * bits;
    return layers_[layer].high_first ? 8 - bits - position : position;
  }

  uint8_t* buffer_;
  const std::array<uint32_t, 3>& offsets_;
  const RasterLayers& layers_;
  uint32_t index_;
};

// The statistic that a raster keeps per cell. Add and set answer whether the cell changed, so that
// a tile that is only read is never written to its temporary file again.
struct CellOperation {
  using Add = bool (*)(RasterCell&, const LASpointRecord&, RasterState&);
  using Get = std::optional<uint32_t> (*)(const RasterCell&, int k);
  using Set = bool (*)(RasterCell&, uint32_t value);

  RasterLayers layers;
  Add add = nullptr;
  Get get = nullptr;
  Set set = nullptr;  // Absent for most operations, which are never set.
  std::optional<int32_t> reset_min, reset_max;
};

// The operation that a word names: the first main word it contains decides, then the first of
// that word's modifiers. Nothing for an unknown word. A "classification" word with "quotient"
// and "_1_" to "_8_" sets `quotient_class` to that class.
std::optional<CellOperation> cell_operation_for(std::string_view word, int32_t& quotient_class);

// What a raster keeps when no operation was set: the lowest Z.
CellOperation lowest_elevation();

}  // namespace quorvel
