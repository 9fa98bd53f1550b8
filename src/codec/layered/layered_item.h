#pragma once

#include <cstdint>
#include <vector>

#include "codec/compressed_item.h"
#include "codec/layered/context_set.h"
#include "codec/layered/layer_streams.h"

// The codecs of the items that follow the LAS 1.4 point in a layered layout: each takes the
// point's scanner channel from `context`, as the point's codec left it, and keeps one context
// per channel.
//
// `Context<Coder>` holds the models of one channel and its `last` item (the item's bytes), and
// codes one item against a last item:
//   static std::vector<bool> requested_layers(uint32_t decompression_mask, size_t item_size);
//   static size_t layer_count(size_t item_size);
//   void read(LayerDecoders&, std::vector<uint8_t>& last, uint8_t* item);
//   void write(LayerEncoders&, std::vector<uint8_t>& last, const uint8_t* item);
// `read` fills the whole item: a field of a layer that is not present comes from `last`, whatever
// the caller left in the item.

namespace quorvel {

template <template <class> class Context, LayeredVersion kVersion>
class LayeredItemReader final : public CompressedItemReader {
 public:
  LayeredItemReader(RangeDecoder& chunk, uint32_t decompression_mask, size_t item_size)
      : layers_(chunk, Decoding::requested_layers(decompression_mask, item_size)),
        contexts_(layers_),
        first_(item_size) {}

  void read(uint8_t* item, uint32_t& context) override {
    std::vector<uint8_t>& last = contexts_.switch_to(context, kVersion);
    contexts_.current().read(layers_, last, item);
  }

  bool read_layer_sizes() override {
    layers_.read_sizes();
    return true;
  }

  void start_chunk(const uint8_t* item, uint32_t& context) override {
    layers_.start_chunk();
    first_.assign(item, item + first_.size());
    contexts_.start_chunk(context, first_);
  }

 private:
  using Decoding = Context<RangeDecoder>;

  LayerDecoders layers_;
  ContextSet<Decoding, LayerDecoders> contexts_;
  std::vector<uint8_t> first_;
};

template <template <class> class Context, LayeredVersion kVersion>
class LayeredItemWriter final : public CompressedItemWriter {
 public:
  LayeredItemWriter(RangeEncoder& chunk, size_t item_size)
      : layers_(chunk, Encoding::layer_count(item_size), 0),
        contexts_(layers_),
        first_(item_size) {}

  void write(const uint8_t* item, uint32_t& context) override {
    std::vector<uint8_t>& last = contexts_.switch_to(context, kVersion);
    contexts_.current().write(layers_, last, item);
  }

  void start_chunk(const uint8_t* item, uint32_t& context) override {
    layers_.start_chunk();
    first_.assign(item, item + first_.size());
    contexts_.start_chunk(context, first_);
  }

  bool write_layer_sizes() override { return layers_.write_sizes(); }
  bool write_layer_bytes() override { return layers_.write_bytes(); }

 private:
  using Encoding = Context<RangeEncoder>;

  LayerEncoders layers_;
  ContextSet<Encoding, LayerEncoders> contexts_;
  std::vector<uint8_t> first_;
};

}  // namespace quorvel
