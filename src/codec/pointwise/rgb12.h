#pragma once

#include <cstdint>

#include "codec/colour_coding.h"
#include "codec/compressed_item.h"
#include "codec/residual_coder.h"

namespace quorvel {

// The RGB12 item: red, green and blue, each a U16.

// What both sides of version 1 keep: the changed bytes are each coded against the last one.
template <class Coder>
struct Rgb12StateV1 {
  explicit Rgb12StateV1(Coder& coder) : changed(coder.make_symbol_model(64)), bytes(coder, 8, 6) {}
  void reset(const uint8_t* item);

  SymbolModel changed;
  ResidualCoder bytes;
  Rgb last{};
};

class Rgb12WriterV1 final : public CompressedItemWriter {
 public:
  explicit Rgb12WriterV1(RangeEncoder& encoder) : encoder_(encoder), state_(encoder) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeEncoder& encoder_;
  Rgb12StateV1<RangeEncoder> state_;
};

class Rgb12ReaderV1 final : public CompressedItemReader {
 public:
  explicit Rgb12ReaderV1(RangeDecoder& decoder) : decoder_(decoder), state_(decoder) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& /*context*/) override { state_.reset(item); }

 private:
  RangeDecoder& decoder_;
  Rgb12StateV1<RangeDecoder> state_;
};

// Version 2: green and blue predicted from the change of red.
class Rgb12WriterV2 final : public CompressedItemWriter {
 public:
  explicit Rgb12WriterV2(RangeEncoder& encoder) : encoder_(encoder), models_(false) {}
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeEncoder& encoder_;
  ColourModels models_;
  Rgb last_{};
};

class Rgb12ReaderV2 final : public CompressedItemReader {
 public:
  explicit Rgb12ReaderV2(RangeDecoder& decoder) : decoder_(decoder), models_(true) {}
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  ColourModels models_;
  Rgb last_{};
};

}  // namespace quorvel
