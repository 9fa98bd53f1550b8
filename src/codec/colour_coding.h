#pragma once

#include <array>
#include <cstdint>

#include "codec/range_decoder.h"
#include "codec/range_encoder.h"

namespace quorvel {

using Rgb = std::array<uint16_t, 3>;

// The colour coding of RGB12 version 2, which the layered colour items share. A symbol tells which
// of the six bytes changed and whether the colour is grey; red is coded against the last red, and
// green and blue against the last ones moved by red's change.
struct ColourModels {
  // Bits of the changed-byte symbol: low and high byte of red, green and blue, then "not grey".
  static constexpr uint32_t kRedLow = 1, kRedHigh = 2, kGreenLow = 4, kGreenHigh = 8, kBlueLow = 16,
                            kBlueHigh = 32, kNotGrey = 64;

  explicit ColourModels(bool decoder_side)
      : changed(128, decoder_side),
        bytes{{{256, decoder_side},
               {256, decoder_side},
               {256, decoder_side},
               {256, decoder_side},
               {256, decoder_side},
               {256, decoder_side}}} {}

  void reset() {
    changed.reset();
    for (SymbolModel& model : bytes) model.reset();
  }

  SymbolModel changed;
  std::array<SymbolModel, 6>
      bytes;  // Red low, red high, green low, green high, blue low, blue high.
};

// Answers the changed-byte symbol, which is 0 only for a grey colour equal to the last one.
uint32_t encode_colour(RangeEncoder& encoder, ColourModels& models, const Rgb& last,
                       const Rgb& colour);
Rgb decode_colour(RangeDecoder& decoder, ColourModels& models, const Rgb& last);

// The changed-byte bits of the six bytes alone.
uint32_t changed_colour_bytes(const Rgb& last, const Rgb& colour);

}  // namespace quorvel
