/*
 * Declares the writing and the reading side of two codings of an RGB colour, all driven through
 * the same item interfaces. Each object keeps its own last colour and its own models, so a reader
 * can follow a writer only if both start a chunk on the same item and then handle the same items
 * in the same order. The range coder is held by reference and must outlive the object.
 */
#pragma once

#include <cstdint>

#include "lib/codec/colour_coding.h"
#include "lib/codec/compressed_item.h"
#include "lib/codec/residual_coder.h"

namespace quorvel {

// The RGB12 item: red, green and blue, each a U16.

// Version 1: the changed bytes, each against the last one.
class Rgb12WriterV1 final : public CompressedItemWriter {
 public:
  explicit Rgb12WriterV1(RangeEncoder& encoder);
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeEncoder& encoder_;
  SymbolModel changed_;
  ResidualCoder bytes_;
  // Must change in step with the reader's copy, or later items would be decoded against a
  // different colour.
  Rgb last_{};
};

class Rgb12ReaderV1 final : public CompressedItemReader {
 public:
  explicit Rgb12ReaderV1(RangeDecoder& decoder);
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  SymbolModel changed_;
  ResidualCoder bytes_;
  Rgb last_{};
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
