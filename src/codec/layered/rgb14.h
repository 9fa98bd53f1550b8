/*
 * Supplies the models with which `LayeredItemReader` and `LayeredItemWriter` code colour, alone or
 * followed by near infrared. `set_up` resets the models and seeds the last item; after that,
 * `read` and `write` code against the item passed as `from` and leave the current one in it.
 * Colour and near infrared use separate coders and models, so either can be skipped without
 * disturbing the other. Both sides must use the models in the same order to stay in step.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "codec/colour_coding.h"
#include "codec/layered/layered_item.h"
#include "point/layers.h"
#include "stream/byte_order.h"

// The colour of point formats 7 (RGB14) and 8 and 10 (RGBNIR14, with near infrared in a layer of
// its own), coded as the colour of the older formats.

namespace quorvel {

// The colour is the first layer of both items.
inline constexpr size_t kColourLayer = 0;

// Decodes into `last` when the layer is present.
inline void read_colour(LayerDecoders& layers, ColourModels& models, uint8_t* last) {
  // The old colour is the reference and is overwritten by the new one. Without the layer it stays,
  // and the callers copy it on to the item.
  if (layers.present(kColourLayer)) {
    store(last, decode_colour(layers.decoder(kColourLayer), models, load<Rgb>(last)));
  }
}
// The colour is coded for every point, changed or not, because the reader decodes one for every
// point once the layer is stored.
inline void write_colour(LayerEncoders& layers, ColourModels& models, const uint8_t* last,
                         const uint8_t* item) {
  // Also a grey colour different from the last one changes the layer.
  if (encode_colour(layers.encoder(kColourLayer), models, load<Rgb>(last), load<Rgb>(item)) != 0) {
    layers.mark_changed(kColourLayer);
  }
}

template <class Coder>
struct Rgb14Context {
  static std::vector<bool> requested_layers(uint32_t decompression_mask, size_t /*item_size*/) {
    return {(decompression_mask & LAYER_RGB) != 0};
  }
  // Must match the number of entries in `requested_layers`: the writer stores one count per layer,
  // and the reader reads one per entry.
  static size_t layer_count(size_t /*item_size*/) { return 1; }

  explicit Rgb14Context(LayersOf<Coder>& /*layers*/) : colour(kDecoding) {}

  void set_up(const std::vector<uint8_t>& item) {
    colour.reset();
    // Also gives `last` its size. It is empty after construction, and `read` and `write` do not
    // check the length, so this has to run first.
    last = item;
  }

  void read(LayerDecoders& layers, std::vector<uint8_t>& from, uint8_t* item) {
    read_colour(layers, colour, from.data());
    std::copy_n(from.data(), sizeof(Rgb), item);
  }

  void write(LayerEncoders& layers, std::vector<uint8_t>& from, const uint8_t* item) {
    write_colour(layers, colour, from.data(), item);
    // Only after coding, which still needs the old colour.
    std::copy_n(item, sizeof(Rgb), from.data());
  }

  static constexpr bool kDecoding = std::is_same_v<Coder, RangeDecoder>;

  std::vector<uint8_t> last;
  ColourModels colour;
};

template <class Coder>
struct RgbNir14Context {
  static constexpr size_t kNirLayer = 1;
  static constexpr size_t kColourSize = sizeof(Rgb);
  static constexpr size_t kItemSize = kColourSize + 2;
  static constexpr bool kDecoding = std::is_same_v<Coder, RangeDecoder>;

  static std::vector<bool> requested_layers(uint32_t decompression_mask, size_t /*item_size*/) {
    // The order is that of the layers: colour is 0, near infrared is `kNirLayer`.
    return {(decompression_mask & LAYER_RGB) != 0, (decompression_mask & LAYER_NIR) != 0};
  }
  static size_t layer_count(size_t /*item_size*/) { return 2; }

  // Four symbols cover the combinations of the two changed bytes; each byte has its own model of
  // 256 differences.
  explicit RgbNir14Context(LayersOf<Coder>& layers)
      : colour(kDecoding),
        nir_changed(layer_coder(layers, kNirLayer).make_symbol_model(4)),
        nir_bytes{layer_coder(layers, kNirLayer).make_symbol_model(256),
                  layer_coder(layers, kNirLayer).make_symbol_model(256)} {}

  void set_up(const std::vector<uint8_t>& item) {
    colour.reset();
    nir_changed.reset();
    for (SymbolModel& model : nir_bytes) model.reset();
    last = item;
  }

  void read(LayerDecoders& layers, std::vector<uint8_t>& from, uint8_t* item) {
    read_colour(layers, colour, from.data());
    if (layers.present(kNirLayer)) {
      RangeDecoder& coder = layers.decoder(kNirLayer);
      // Bit 0 tells of the low byte, bit 1 of the high one. From 0x1234 to 0x1334 the symbol is 2,
      // and just one difference follows, 1 for the high byte.
      const uint32_t changed = coder.decode_symbol(nir_changed);
      for (size_t half = 0; half < 2; ++half) {
        if ((changed >> half & 1) != 0) {
          uint8_t& byte = from[kColourSize + half];
          // Differences wrap modulo 256: from 250 to 3 the writer codes 9, and 250 + 9 cut to a
          // byte is 3 again.
          byte = static_cast<uint8_t>(byte + coder.decode_symbol(nir_bytes[half]));
        }
      }
    }
    std::copy_n(from.data(), kItemSize, item);
  }

  void write(LayerEncoders& layers, std::vector<uint8_t>& from, const uint8_t* item) {
    write_colour(layers, colour, from.data(), item);
    RangeEncoder& coder = layers.encoder(kNirLayer);
    uint32_t changed = 0;
    for (size_t half = 0; half < 2; ++half) {
      if (item[kColourSize + half] != from[kColourSize + half]) changed |= 1U << half;
    }
    // Coded even when 0, and ahead of the differences, since it tells the reader which of them
    // follow.
    coder.encode_symbol(nir_changed, changed);
    for (size_t half = 0; half < 2; ++half) {
      if ((changed >> half & 1) != 0) {
        coder.encode_symbol(nir_bytes[half], static_cast<uint8_t>(item[kColourSize + half] -
                                                                  from[kColourSize + half]));
      }
    }
    // A layer whose symbols were all 0 is left unmarked and so not stored; the reader then keeps
    // the old value, which is the same.
    if (changed != 0) layers.mark_changed(kNirLayer);
    std::copy_n(item, kItemSize, from.data());
  }

  std::vector<uint8_t> last;
  ColourModels colour;
  SymbolModel nir_changed;
  std::array<SymbolModel, 2> nir_bytes;  // Low byte, high byte.
};

using Rgb14ReaderV3 = LayeredItemReader<Rgb14Context, LayeredVersion::k3>;
using Rgb14ReaderV4 = LayeredItemReader<Rgb14Context, LayeredVersion::k4>;
using Rgb14WriterV3 = LayeredItemWriter<Rgb14Context, LayeredVersion::k3>;
using Rgb14WriterV4 = LayeredItemWriter<Rgb14Context, LayeredVersion::k4>;
using RgbNir14ReaderV3 = LayeredItemReader<RgbNir14Context, LayeredVersion::k3>;
using RgbNir14ReaderV4 = LayeredItemReader<RgbNir14Context, LayeredVersion::k4>;
using RgbNir14WriterV3 = LayeredItemWriter<RgbNir14Context, LayeredVersion::k3>;
using RgbNir14WriterV4 = LayeredItemWriter<RgbNir14Context, LayeredVersion::k4>;

}  // namespace quorvel
