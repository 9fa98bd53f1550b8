#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "codec/range_decoder.h"
#include "codec/range_encoder.h"
#include "stream/byte_stream_in.h"
#include "stream/byte_stream_out.h"

// A layered chunk holds, after its raw first point, the byte count of every layer of every item
// and then the layers themselves, each range coded on its own. These are the layers of one item.

namespace quorvel {

// The reading side. A layer that the caller did not ask for is skipped unread; one that it asked
// for is present in a chunk when the chunk stores bytes for it.
class LayerDecoders {
 public:
  // `chunk` is the decoder whose stream, attached at every chunk, holds the chunk. `requested`
  // has one entry per layer, in layer order.
  LayerDecoders(RangeDecoder& chunk, const std::vector<bool>& requested);

  // The counts, one U32 per layer.
  void read_sizes();
  // Reads the bytes of the requested layers, starts their decoders and skips the others. Throws
  // `EndOfData` when the chunk holds fewer bytes than its counts claim, and `CorruptData` for
  // code bytes that no encoder writes. In a chunk that is not layered, and so has no counts, no
  // layer is present.
  void start_chunk();

  size_t size() const { return layers_.size(); }
  bool present(size_t layer) const { return layers_[layer].present; }
  RangeDecoder& decoder(size_t layer) { return layers_[layer].decoder; }

 private:
  struct Layer {
    bool requested = false;
    bool present = false;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;  // Grows as the bytes arrive: the count is not trusted.
    MemoryByteStreamIn stream;
    RangeDecoder decoder;
  };

  RangeDecoder& chunk_;
  std::vector<Layer> layers_;  // Never resized: each decoder keeps the address of its stream.
  bool sizes_read_ = false;
};

// The writing side. Each layer is coded into memory; one that may be left out is stored only
// when a point of the chunk changed it.
class LayerEncoders {
 public:
  // `chunk` is the encoder whose stream receives the chunk. Layers below `always_stored` are
  // stored whether or not they changed.
  LayerEncoders(RangeEncoder& chunk, size_t count, size_t always_stored);

  void start_chunk();
  size_t size() const { return layers_.size(); }
  RangeEncoder& encoder(size_t layer) { return layers_[layer].encoder; }
  void mark_changed(size_t layer) { layers_[layer].changed = true; }

  // Finishes every layer and writes the counts, one U32 per layer, 0 for a layer left out. False
  // also for a layer too large to be counted.
  bool write_sizes();
  bool write_bytes();

 private:
  static constexpr size_t kInitialCapacity = 1024;

  struct Layer {
    bool always_stored = false;
    bool changed = false;
    MemoryByteStreamOut stream{kInitialCapacity};
    RangeEncoder encoder;

    int64_t stored_size() const { return always_stored || changed ? stream.tell() : 0; }
  };

  RangeEncoder& chunk_;
  std::vector<Layer> layers_;  // Never resized: each encoder keeps the address of its stream.
};

// The coder of a layer, on either side, for code that serves both.
inline RangeDecoder& layer_coder(LayerDecoders& layers, size_t layer) {
  return layers.decoder(layer);
}
inline RangeEncoder& layer_coder(LayerEncoders& layers, size_t layer) {
  return layers.encoder(layer);
}

template <class Coder>
using LayersOf =
    std::conditional_t<std::is_same_v<Coder, RangeDecoder>, LayerDecoders, LayerEncoders>;

}  // namespace quorvel
