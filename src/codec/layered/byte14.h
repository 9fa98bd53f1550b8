#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/layered/layered_item.h"
#include "codec/lazy_models.h"
#include "point/layers.h"

// The extra bytes of point formats 6 to 10, each byte in a layer of its own. The first sixteen
// have a bit in the decompression mask; the others are always decoded.

namespace quorvel {

template <class Coder>
struct Byte14Context {
  static constexpr size_t kMaskedBytes = 16;
  static constexpr uint32_t kSymbols = 256;

  static std::vector<bool> requested_layers(uint32_t decompression_mask, size_t item_size) {
    std::vector<bool> requested(item_size, true);
    for (size_t i = 0; i < std::min(item_size, kMaskedBytes); ++i) {
      requested[i] = (decompression_mask & LAYER_EXTRA_BYTE0 << i) != 0;
    }
    return requested;
  }
  static size_t layer_count(size_t item_size) { return item_size; }

  // A model is made when its byte is first coded: a file may declare many extra bytes and store
  // few of them.
  explicit Byte14Context(LayersOf<Coder>& layers)
      : bytes(layers.size(), kSymbols, std::is_same_v<Coder, RangeDecoder>) {}

  void set_up(const std::vector<uint8_t>& item) {
    bytes.reset();
    last = item;
  }

  void read(LayerDecoders& layers, std::vector<uint8_t>& from, uint8_t* item) {
    for (size_t i = 0; i < from.size(); ++i) {
      if (layers.present(i)) {
        RangeDecoder& coder = layers.decoder(i);
        from[i] = static_cast<uint8_t>(from[i] + coder.decode_symbol(bytes[i]));
      }
    }
    std::ranges::copy(from, item);
  }

  void write(LayerEncoders& layers, std::vector<uint8_t>& from, const uint8_t* item) {
    for (size_t i = 0; i < from.size(); ++i) {
      RangeEncoder& coder = layers.encoder(i);
      coder.encode_symbol(bytes[i], static_cast<uint8_t>(item[i] - from[i]));
      if (item[i] != from[i]) {
        layers.mark_changed(i);
        from[i] = item[i];
      }
    }
  }

  std::vector<uint8_t> last;
  LazySymbolModels bytes;  // One per byte.
};

using Byte14ReaderV3 = LayeredItemReader<Byte14Context, LayeredVersion::k3>;
using Byte14ReaderV4 = LayeredItemReader<Byte14Context, LayeredVersion::k4>;
using Byte14WriterV3 = LayeredItemWriter<Byte14Context, LayeredVersion::k3>;
using Byte14WriterV4 = LayeredItemWriter<Byte14Context, LayeredVersion::k4>;

}  // namespace quorvel
