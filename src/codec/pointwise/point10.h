#pragma once

#include <array>
#include <cstdint>

#include "codec/compressed_item.h"
#include "codec/lazy_models.h"
#include "codec/median_window.h"
#include "codec/residual_coder.h"

namespace quorvel {

// The POINT10 item, the 20-byte core of the LAS 1.0 to 1.3 point, as a file stores it.
#pragma pack(push, 1)
struct Point10 {
  int32_t x, y, z;
  uint16_t intensity;
  uint8_t returns;  // Return number in bits 0-2, number of returns in 3-5, then two flags.
  uint8_t classification;
  uint8_t scan_angle_rank;
  uint8_t user_data;
  uint16_t point_source_ID;
};
#pragma pack(pop)
static_assert(sizeof(Point10) == 20);

// What both sides of version 1 keep: the coordinates are predicted by the median of the last three
// differences.
template <class Coder>
struct Point10StateV1 {
  explicit Point10StateV1(Coder& coder);
  void reset(const uint8_t* item);

  ResidualCoder dx, dy, z, intensity, scan_angle, point_source;
  SymbolModel changed;
  LazySymbolModels returns, classification, user_data;
  std::array<int32_t, 3> last_dx{}, last_dy{};
  size_t ring = 0;
  Point10 last{};
};

class Point10WriterV1 final : public CompressedItemWriter {
 public:
  explicit Point10WriterV1(RangeEncoder& encoder) : encoder_(encoder), state_(encoder) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeEncoder& encoder_;
  Point10StateV1<RangeEncoder> state_;
};

class Point10ReaderV1 final : public CompressedItemReader {
 public:
  explicit Point10ReaderV1(RangeDecoder& decoder) : decoder_(decoder), state_(decoder) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeDecoder& decoder_;
  Point10StateV1<RangeDecoder> state_;
};

// What both sides of version 2 keep: the return structure chooses the predictions and the models.
template <class Coder>
struct Point10StateV2 {
  static constexpr size_t kReturnContexts = 16, kHeightLevels = 8;

  explicit Point10StateV2(Coder& coder);
  void reset(const uint8_t* item);

  SymbolModel changed;
  ResidualCoder intensity;
  std::array<SymbolModel, 2> scan_angle;  // One per scan direction.
  ResidualCoder point_source;
  LazySymbolModels returns, classification, user_data;
  ResidualCoder dx, dy, z;
  std::array<MedianWindow, kReturnContexts> x_windows, y_windows;
  std::array<uint16_t, kReturnContexts> last_intensity{};
  std::array<int32_t, kHeightLevels> last_height{};
  Point10 last{};
};

class Point10WriterV2 final : public CompressedItemWriter {
 public:
  explicit Point10WriterV2(RangeEncoder& encoder) : encoder_(encoder), state_(encoder) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeEncoder& encoder_;
  Point10StateV2<RangeEncoder> state_;
};

class Point10ReaderV2 final : public CompressedItemReader {
 public:
  explicit Point10ReaderV2(RangeDecoder& decoder) : decoder_(decoder), state_(decoder) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  Point10StateV2<RangeDecoder> state_;
};

}  // namespace quorvel
