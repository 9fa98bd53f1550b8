/*
 * Declares matching writers and readers for the GPS time of a point, one pair per version. Each
 * object keeps the state of its chunk, so start_chunk must come before the first write or read,
 * and both sides must then handle the points in the same order. The context argument goes unused
 * in all of them.
 */
#pragma once

#include <cstdint>

#include "lib/codec/compressed_item.h"
#include "lib/codec/gps_time_sequences.h"
#include "lib/codec/residual_coder.h"

namespace quorvel {

// The GPSTIME11 item: the 8 bytes of a double, coded as the integer with the same bytes.

// Version 1 follows one sequence of times.
struct GpsTime11StateV1 {
  int64_t last_time = 0;
  // 0 means that no difference has been remembered yet in this chunk, which selects the
  // three-symbol model; otherwise it is the divisor for the multipliers.
  int32_t last_difference = 0;
  // Counts the multipliers of 0 or 509 since last_difference was last replaced.
  int32_t extreme_counter = 0;
};

class GpsTime11WriterV1 final : public CompressedItemWriter {
 public:
  explicit GpsTime11WriterV1(RangeEncoder& encoder);
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeEncoder& encoder_;
  SymbolModel multiplier_model_;
  SymbolModel first_difference_model_;
  ResidualCoder residuals_;
  GpsTime11StateV1 state_;
};

class GpsTime11ReaderV1 final : public CompressedItemReader {
 public:
  explicit GpsTime11ReaderV1(RangeDecoder& decoder);
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  SymbolModel multiplier_model_;
  SymbolModel first_difference_model_;
  ResidualCoder residuals_;
  GpsTime11StateV1 state_;
};

// Version 2 follows up to four interleaved sequences.
class GpsTime11WriterV2 final : public CompressedItemWriter {
 public:
  explicit GpsTime11WriterV2(RangeEncoder& encoder) : times_(encoder, true) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  GpsTimeEncoder times_;
};

class GpsTime11ReaderV2 final : public CompressedItemReader {
 public:
  explicit GpsTime11ReaderV2(RangeDecoder& decoder) : times_(decoder, true) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  GpsTimeDecoder times_;
};

}  // namespace quorvel
