#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "codec/layered/layered_item.h"
#include "codec/wavepacket_coding.h"
#include "point/layers.h"

// The wave packet of point formats 9 and 10, coded as that of the older formats, in one layer.

namespace quorvel {

template <class Coder>
struct Wavepacket14Context {
  static constexpr size_t kLayer = 0;
  static constexpr size_t kItemSize = WavepacketCoding<Coder>::kItemSize;

  static std::vector<bool> requested_layers(uint32_t decompression_mask, size_t /*item_size*/) {
    return {(decompression_mask & LAYER_WAVEPACKET) != 0};
  }
  static size_t layer_count(size_t /*item_size*/) { return 1; }

  explicit Wavepacket14Context(LayersOf<Coder>& layers) : packet(layer_coder(layers, kLayer)) {}

  void set_up(const std::vector<uint8_t>& item) {
    packet.reset();
    last = item;
  }

  // A packet that is not decoded is the last one, whatever the point record held before. The
  // coding predicts from the last item without its index.
  void read(LayerDecoders& layers, std::vector<uint8_t>& from, uint8_t* item) {
    if (layers.present(kLayer)) {
      packet.decode(from.data() + 1, item);
      std::copy_n(item, kItemSize, from.data());
    } else {
      std::copy_n(from.data(), kItemSize, item);
    }
  }

  void write(LayerEncoders& layers, std::vector<uint8_t>& from, const uint8_t* item) {
    if (!std::equal(item, item + kItemSize, from.data())) layers.mark_changed(kLayer);
    packet.encode(from.data() + 1, item);
    std::copy_n(item, kItemSize, from.data());
  }

  std::vector<uint8_t> last;
  WavepacketCoding<Coder> packet;
};

using Wavepacket14ReaderV3 = LayeredItemReader<Wavepacket14Context, LayeredVersion::k3>;
using Wavepacket14ReaderV4 = LayeredItemReader<Wavepacket14Context, LayeredVersion::k4>;
using Wavepacket14WriterV3 = LayeredItemWriter<Wavepacket14Context, LayeredVersion::k3>;
using Wavepacket14WriterV4 = LayeredItemWriter<Wavepacket14Context, LayeredVersion::k4>;

}  // namespace quorvel
