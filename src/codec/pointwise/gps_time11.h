#pragma once

#include <cstdint>

#include "codec/compressed_item.h"
#include "codec/gps_time_sequences.h"
#include "codec/residual_coder.h"

namespace quorvel {

// The GPSTIME11 item: the 8 bytes of a double, coded as the integer with the same bytes.

// What both sides of version 1 keep: it follows one sequence of times.
template <class Coder>
struct GpsTime11StateV1 {
  explicit GpsTime11StateV1(Coder& coder);
  void reset(const uint8_t* item);

  SymbolModel multiplier_model;
  SymbolModel first_difference_model;  // While the last difference is 0.
  ResidualCoder residuals;
  int64_t last_time = 0;
  int32_t last_difference = 0;
  int32_t extreme_counter = 0;
};

class GpsTime11WriterV1 final : public CompressedItemWriter {
 public:
  explicit GpsTime11WriterV1(RangeEncoder& encoder) : encoder_(encoder), state_(encoder) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeEncoder& encoder_;
  GpsTime11StateV1<RangeEncoder> state_;
};

class GpsTime11ReaderV1 final : public CompressedItemReader {
 public:
  explicit GpsTime11ReaderV1(RangeDecoder& decoder) : decoder_(decoder), state_(decoder) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeDecoder& decoder_;
  GpsTime11StateV1<RangeDecoder> state_;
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
