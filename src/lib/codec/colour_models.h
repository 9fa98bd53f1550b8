/*
 * Holds the adaptive models and the prediction rules that the encoder and the decoder of colours
 * share; `Coder` decides which of `encode` and `decode` can be called. Both sides must code the
 * same symbols in the same order with the same models, or everything after the first difference
 * decodes wrongly. A prediction may therefore use only what the decoder knows by then: the last
 * colour and the bytes of the new one already set. The caller supplies the last colour, as only
 * the models are kept between calls.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "lib/codec/range_decoder.h"
#include "lib/codec/range_encoder.h"
#include "lib/codec/symbol_model.h"
#include "lib/model/stream/byte_order.h"

namespace quorvel {

// Codes a colour (red, green, blue, each a U16 as stored) against the last one, byte by byte:
// which bytes changed, then red's change, then green's and blue's from red's, unless the colour
// is grey, when green and blue are red.
template <class Coder>
class ColourModels {
 public:
  static constexpr size_t kItemSize = 6;

  // Six changed bits and `kNotGrey` give symbols up to 127, hence 128 for the first model.
  explicit ColourModels(const Coder& coder)
      : changed_(coder.make_symbol_model(128)),
        bytes_{coder.make_symbol_model(256), coder.make_symbol_model(256),
               coder.make_symbol_model(256), coder.make_symbol_model(256),
               coder.make_symbol_model(256), coder.make_symbol_model(256)} {}

  // Both sides have to reset at the same point of the data, since the models adapt to what was
  // coded.
  void reset() {
    changed_.reset();
    for (SymbolModel& model : bytes_) model.reset();
  }

  // Answers the changed-bytes symbol, which is 0 only for the last colour again, when grey.
  uint32_t encode(RangeEncoder& coder, const uint8_t* last, const uint8_t* colour)
    requires std::is_same_v<Coder, RangeEncoder>
  {
    const Colour old = load<Colour>(last);
    const Colour now = load<Colour>(colour);
    uint32_t changed = 0;
    for (size_t i = 0; i < kItemSize; ++i) {
      // Red going from 0x0102 to 0x0103 sets bit 0 only, as its high byte stays.
      if (byte(now, i) != byte(old, i)) changed |= 1U << i;
    }
    if (now[1] != now[0] || now[2] != now[0]) changed |= kNotGrey;
    coder.encode_symbol(changed_, changed);
    for (const int half : {0, 1}) {
      if ((changed & bit(kRed, half)) != 0) {
        // The difference is coded modulo 256: from 250 to 4 is -246, coded as 10, and the decoder
        // gets 250 + 10 = 260, which is 4 in a byte.
        coder.encode_symbol(bytes_[index(kRed, half)], fold(step(now, old, kRed, half)));
      }
    }
    if ((changed & kNotGrey) == 0) return changed;
    for (const int half : {0, 1}) {
      const int red_step = step(now, old, kRed, half);
      if ((changed & bit(kGreen, half)) != 0) {
        // Green is expected to move as red did. If red rose by 10 and green was 50, the prediction
        // is 60, and a green of 63 is coded as 3. An old green of 250 would predict 260, clamped
        // to 255.
        const int predicted = clamp_byte(red_step + byte(old, kGreen, half));
        coder.encode_symbol(bytes_[index(kGreen, half)], fold(byte(now, kGreen, half) - predicted));
      }
      if ((changed & bit(kBlue, half)) != 0) {
        const int green_step = step(now, old, kGreen, half);
        // Blue is expected to move by the mean of both steps: 10 and 13 give 11, as the division
        // drops the fraction. The decoder must round alike.
        const int predicted = clamp_byte((red_step + green_step) / 2 + byte(old, kBlue, half));
        coder.encode_symbol(bytes_[index(kBlue, half)], fold(byte(now, kBlue, half) - predicted));
      }
    }
    return changed;
  }

  // `now` starts as the old colour, so a byte whose bit is clear keeps its value and has a step of
  // 0, just as in `encode`. `last` is loaded before `colour` is stored, so both may point to the
  // same buffer.
  void decode(RangeDecoder& coder, const uint8_t* last, uint8_t* colour)
    requires std::is_same_v<Coder, RangeDecoder>
  {
    const Colour old = load<Colour>(last);
    Colour now = old;
    const uint32_t changed = coder.decode_symbol(changed_);
    for (const int half : {0, 1}) {
      if ((changed & bit(kRed, half)) != 0) {
        set_byte(now, kRed, half,
                 coder.decode_symbol(bytes_[index(kRed, half)]) + fold(byte(old, kRed, half)));
      }
    }
    if ((changed & kNotGrey) != 0) {
      for (const int half : {0, 1}) {
        const int red_step = step(now, old, kRed, half);
        if ((changed & bit(kGreen, half)) != 0) {
          const int predicted = clamp_byte(red_step + byte(old, kGreen, half));
          set_byte(now, kGreen, half,
                   coder.decode_symbol(bytes_[index(kGreen, half)]) + fold(predicted));
        }
        if ((changed & bit(kBlue, half)) != 0) {
          const int green_step = step(now, old, kGreen, half);
          const int predicted = clamp_byte((red_step + green_step) / 2 + byte(old, kBlue, half));
          set_byte(now, kBlue, half,
                   coder.decode_symbol(bytes_[index(kBlue, half)]) + fold(predicted));
        }
      }
    } else {
      // Changed bits of green and blue may be set here too, but `encode` writes no symbols for
      // them when the colour is grey, so none may be read.
      now[kGreen] = now[kBlue] = now[kRed];
    }
    store(colour, now);
  }

 private:
  using Colour = std::array<uint16_t, 3>;
  static constexpr size_t kRed = 0, kGreen = 1, kBlue = 2;
  // The bit just above the six for changed bytes.
  static constexpr uint32_t kNotGrey = 64;

  // The bytes in the order of the changed bits and of the models: red low, red high, green low...
  static size_t index(size_t channel, int half) { return 2 * channel + static_cast<size_t>(half); }
  static uint32_t bit(size_t channel, int half) { return 1U << index(channel, half); }
  static int byte(const Colour& colour, size_t channel, int half) {
    return colour[channel] >> (8 * half) & 0xFF;
  }
  static int byte(const Colour& colour, size_t i) { return byte(colour, i / 2, static_cast<int>(i % 2)); }
  // Replaces one half and keeps the other. `value` may exceed 255, as the sums in `decode` do,
  // because the mask takes it modulo 256.
  static void set_byte(Colour& colour, size_t channel, int half, uint32_t value) {
    const auto shift = static_cast<uint32_t>(8 * half);
    const uint32_t kept = colour[channel] & ~(0xFFU << shift);
    colour[channel] = static_cast<uint16_t>(kept | (value & 0xFF) << shift);
  }
  // How the byte moved from the last colour to this one.
  static int step(const Colour& now, const Colour& old, size_t channel, int half) {
    return byte(now, channel, half) - byte(old, channel, half);
  }
  // Maps a signed difference to a symbol from 0 to 255: -3 becomes 253.
  static uint32_t fold(int difference) { return static_cast<uint32_t>(difference) & 0xFF; }
  static int clamp_byte(int value) { return std::clamp(value, 0, 255); }

  SymbolModel changed_;
  std::array<SymbolModel, kItemSize> bytes_;
};

}  // namespace quorvel
