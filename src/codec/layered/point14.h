#pragma once

#include <cstdint>

#include "codec/compressed_item.h"
#include "codec/layered/context_set.h"
#include "codec/layered/layer_streams.h"
#include "codec/layered/point14_context.h"

// The LAS 1.4 point core, the first item of every layered layout. Its fields are spread over nine
// layers; each point is predicted from the last point of its scanner channel, and the channel is
// handed on through `context` to the items after it. Versions 2, 3 and 4 code it alike.

namespace quorvel {

class Point14Reader final : public CompressedItemReader {
 public:
  // Decodes the layers whose bits `decompression_mask` has; X, Y and the returns always.
  Point14Reader(RangeDecoder& chunk, uint32_t decompression_mask);

  void read(uint8_t* item, uint32_t& context) override;
  bool read_layer_sizes() override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;

 private:
  using Context = Point14Context<RangeDecoder>;

  LayerDecoders layers_;
  ContextSet<Context, LayerDecoders> contexts_;
};

class Point14Writer final : public CompressedItemWriter {
 public:
  explicit Point14Writer(RangeEncoder& chunk);

  void write(const uint8_t* item, uint32_t& context) override;
  void start_chunk(const uint8_t* item, uint32_t& context) override;
  bool write_layer_sizes() override;
  bool write_layer_bytes() override;

 private:
  using Context = Point14Context<RangeEncoder>;

  LayerEncoders layers_;
  ContextSet<Context, LayerEncoders> contexts_;
};

using Point14ReaderV3 = Point14Reader;
using Point14ReaderV4 = Point14Reader;
using Point14WriterV3 = Point14Writer;
using Point14WriterV4 = Point14Writer;

}  // namespace quorvel
