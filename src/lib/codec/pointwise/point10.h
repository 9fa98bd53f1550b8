#pragma once

#include <array>
#include <cstdint>

#include "lib/codec/compressed_item.h"
#include "lib/codec/lazy_models.h"
#include "lib/codec/median_window.h"
#include "lib/codec/residual_coder.h"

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

// Version 1: coordinates predicted by the median of the last three differences.
class Point10WriterV1 final : public CompressedItemWriter {
 public:
  explicit Point10WriterV1(RangeEncoder& encoder);
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeEncoder& encoder_;
  ResidualCoder dx_, dy_, z_, intensity_, scan_angle_, point_source_;
  SymbolModel changed_;
  LazySymbolModels returns_, classification_, user_data_;
  std::array<int32_t, 3> last_dx_{}, last_dy_{};
  size_t ring_ = 0;
  Point10 last_{};
};

class Point10ReaderV1 final : public CompressedItemReader {
 public:
  explicit Point10ReaderV1(RangeDecoder& decoder);
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  ResidualCoder dx_, dy_, z_, intensity_, scan_angle_, point_source_;
  SymbolModel changed_;
  LazySymbolModels returns_, classification_, user_data_;
  std::array<int32_t, 3> last_dx_{}, last_dy_{};
  size_t ring_ = 0;
  Point10 last_{};
};

// What version 2 keeps for the contexts chosen by the return number and the number of returns.
struct Point10Contexts {
  static constexpr size_t kReturnContexts = 16, kHeightLevels = 8;

  std::array<MedianWindow, kReturnContexts> x_windows, y_windows;
  std::array<uint16_t, kReturnContexts> last_intensity{};
  std::array<int32_t, kHeightLevels> last_height{};

  void reset() { *this = {}; }
};

// Version 2: the return structure chooses the predictions and the models.
class Point10WriterV2 final : public CompressedItemWriter {
 public:
  explicit Point10WriterV2(RangeEncoder& encoder);
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeEncoder& encoder_;
  SymbolModel changed_;
  ResidualCoder intensity_;
  std::array<SymbolModel, 2> scan_angle_;  // One per scan direction.
  ResidualCoder point_source_;
  LazySymbolModels returns_, classification_, user_data_;
  ResidualCoder dx_, dy_, z_;
  Point10Contexts contexts_;
  Point10 last_{};
};

class Point10ReaderV2 final : public CompressedItemReader {
 public:
  explicit Point10ReaderV2(RangeDecoder& decoder);
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  SymbolModel changed_;
  ResidualCoder intensity_;
  std::array<SymbolModel, 2> scan_angle_;
  ResidualCoder point_source_;
  LazySymbolModels returns_, classification_, user_data_;
  ResidualCoder dx_, dy_, z_;
  Point10Contexts contexts_;
  Point10 last_{};
};

}  // namespace quorvel
