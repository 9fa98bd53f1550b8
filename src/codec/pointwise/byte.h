#pragma once

#include <cstdint>
#include <vector>

#include "codec/compressed_item.h"
#include "codec/residual_coder.h"

namespace quorvel {

// The BYTE item: a point's extra bytes, each coded on its own against the last one.

// Version 1: a residual with the byte's own context.
class ByteWriterV1 final : public CompressedItemWriter {
 public:
  ByteWriterV1(RangeEncoder& encoder, uint32_t size);
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  ResidualCoder bytes_;
  std::vector<uint8_t> last_;
};

class ByteReaderV1 final : public CompressedItemReader {
 public:
  ByteReaderV1(RangeDecoder& decoder, uint32_t size);
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  ResidualCoder bytes_;
  std::vector<uint8_t> last_;
};

// Version 2: the change of each byte as a symbol of its own model.
class ByteWriterV2 final : public CompressedItemWriter {
 public:
  ByteWriterV2(RangeEncoder& encoder, uint32_t size);
  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeEncoder& encoder_;
  std::vector<SymbolModel> models_;
  std::vector<uint8_t> last_;
};

class ByteReaderV2 final : public CompressedItemReader {
 public:
  ByteReaderV2(RangeDecoder& decoder, uint32_t size);
  void read(uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  RangeDecoder& decoder_;
  std::vector<SymbolModel> models_;
  std::vector<uint8_t> last_;
};

}  // namespace quorvel
