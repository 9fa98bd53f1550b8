/*
 * Turns a colour into a symbol of changed bytes and residuals for the bytes that must be sent, and
 * turns these back. Both directions go through red low, red high, green low, blue low, green high
 * and blue high in this order, since the residuals share one range-coded stream and later
 * predictions use bytes already coded. A change to a prediction or to the order must be made in
 * both functions at once.
 */
#include "codec/colour_coding.h"

#include <algorithm>

namespace quorvel {
namespace {

enum Channel : size_t { kRed, kGreen, kBlue };

int low(uint16_t value) { return value & 0xFF; }
int high(uint16_t value) { return value >> 8; }
// Wraps a difference into a symbol of 0 to 255: -3 becomes 253, and adding 253 to the prediction
// and folding again restores the byte.
uint32_t folded(int value) { return static_cast<uint32_t>(value) & 0xFF; }
int clamped(int value) { return std::clamp(value, 0, 255); }
uint16_t from_bytes(int low_byte, int high_byte) {
  return static_cast<uint16_t>(folded(high_byte) << 8 | folded(low_byte));
}

}  // namespace

uint32_t changed_colour_bytes(const Rgb& last, const Rgb& colour) {
  uint32_t bits = 0;
  for (size_t channel = kRed; channel <= kBlue; ++channel) {
    // Channel n owns bits 2n and 2n + 1: a change in green's high byte alone gives 2 << 2 = 8,
    // which is kGreenHigh.
    if (low(last[channel]) != low(colour[channel])) bits |= 1U << (2 * channel);
    if (high(last[channel]) != high(colour[channel])) bits |= 2U << (2 * channel);
  }
  return bits;
}

uint32_t encode_colour(RangeEncoder& encoder, ColourModels& models, const Rgb& last,
                       const Rgb& colour) {
  uint32_t bits = changed_colour_bytes(last, colour);
  if (colour[kRed] != colour[kGreen] || colour[kRed] != colour[kBlue]) {
    bits |= ColourModels::kNotGrey;
  }
  encoder.encode_symbol(models.changed, bits);
  int low_step = 0;
  int high_step = 0;
  if ((bits & ColourModels::kRedLow) != 0) {
    // The step stays unwrapped for the predictions below, while its folded form is sent: from 250
    // to 4 the step is -246 and the symbol 10.
    low_step = low(colour[kRed]) - low(last[kRed]);
    encoder.encode_symbol(models.bytes[0], folded(low_step));
  }
  if ((bits & ColourModels::kRedHigh) != 0) {
    high_step = high(colour[kRed]) - high(last[kRed]);
    encoder.encode_symbol(models.bytes[1], folded(high_step));
  }
  // Green and blue may have their bits set in the symbol of a grey colour, but the decoder copies
  // red into them and expects no more residuals.
  if ((bits & ColourModels::kNotGrey) == 0) return bits;
  if ((bits & ColourModels::kGreenLow) != 0) {
    const int predicted = clamped(low_step + low(last[kGreen]));
    encoder.encode_symbol(models.bytes[2], folded(low(colour[kGreen]) - predicted));
  }
  if ((bits & ColourModels::kBlueLow) != 0) {
    // Blue moves by the mean of red's and green's steps, cut towards zero: red +10 and green +5
    // give 7, so a last blue of 100 predicts 107.
    const int step = (low_step + low(colour[kGreen]) - low(last[kGreen])) / 2;
    const int predicted = clamped(step + low(last[kBlue]));
    encoder.encode_symbol(models.bytes[4], folded(low(colour[kBlue]) - predicted));
  }
  if ((bits & ColourModels::kGreenHigh) != 0) {
    const int predicted = clamped(high_step + high(last[kGreen]));
    encoder.encode_symbol(models.bytes[3], folded(high(colour[kGreen]) - predicted));
  }
  if ((bits & ColourModels::kBlueHigh) != 0) {
    const int step = (high_step + high(colour[kGreen]) - high(last[kGreen])) / 2;
    const int predicted = clamped(step + high(last[kBlue]));
    encoder.encode_symbol(models.bytes[5], folded(high(colour[kBlue]) - predicted));
  }
  return bits;
}

Rgb decode_colour(RangeDecoder& decoder, ColourModels& models, const Rgb& last) {
  const uint32_t bits = decoder.decode_symbol(models.changed);
  // A changed byte is its prediction moved by the symbol; an unchanged one is the last byte.
  const auto decoded = [&](uint32_t bit, size_t model, int unchanged, int prediction) {
    if ((bits & bit) == 0) return unchanged;
    return static_cast<int>(
        folded(static_cast<int>(decoder.decode_symbol(models.bytes[model])) + prediction));
  };
  const int red_low = decoded(ColourModels::kRedLow, 0, low(last[kRed]), low(last[kRed]));
  const int red_high = decoded(ColourModels::kRedHigh, 1, high(last[kRed]), high(last[kRed]));
  const uint16_t red = from_bytes(red_low, red_high);
  if ((bits & ColourModels::kNotGrey) == 0) return {red, red, red};

  // Taken from the decoded byte, this equals the encoder's unwrapped step, and is 0 when red's low
  // byte did not change.
  const int low_step = red_low - low(last[kRed]);
  const int green_low =
      decoded(ColourModels::kGreenLow, 2, low(last[kGreen]), clamped(low_step + low(last[kGreen])));
  const int blue_low =
      decoded(ColourModels::kBlueLow, 4, low(last[kBlue]),
              clamped((low_step + green_low - low(last[kGreen])) / 2 + low(last[kBlue])));
  const int high_step = red_high - high(last[kRed]);
  const int green_high = decoded(ColourModels::kGreenHigh, 3, high(last[kGreen]),
                                 clamped(high_step + high(last[kGreen])));
  const int blue_high =
      decoded(ColourModels::kBlueHigh, 5, high(last[kBlue]),
              clamped((high_step + green_high - high(last[kGreen])) / 2 + high(last[kBlue])));
  return {red, from_bytes(green_low, green_high), from_bytes(blue_low, blue_high)};
}

}  // namespace quorvel
