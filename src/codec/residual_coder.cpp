/*
 * Sizes the models for a range of residuals and does the encoding half; the inline decoding in the
 * header must undo each step. `encode` folds the difference into the range, then `write_residual`
 * sends its class, followed by a bit, a position or nothing. A start call has to reset the models
 * before each chunk.
 */
#include "codec/residual_coder.h"

#include <algorithm>
#include <bit>

namespace quorvel {

ResidualCoder::ResidualCoder(RangeEncoder& encoder, uint32_t bits, uint32_t contexts,
                             uint32_t model_bits, uint32_t range)
    : ResidualCoder(&encoder, nullptr, bits, contexts, model_bits, range) {}

ResidualCoder::ResidualCoder(RangeDecoder& decoder, uint32_t bits, uint32_t contexts,
                             uint32_t model_bits, uint32_t range)
    : ResidualCoder(nullptr, &decoder, bits, contexts, model_bits, range) {}

ResidualCoder::ResidualCoder(RangeEncoder* encoder, RangeDecoder* decoder, uint32_t bits,
                             uint32_t contexts, uint32_t model_bits, uint32_t range)
    : encoder_(encoder), decoder_(decoder), model_bits_(model_bits) {
  // The range is split about zero: 5 gives residuals from -2 to 2 and 3 bits, 256 gives -128 to
  // 127 and 8 bits.
  if (range != 0) {
    residual_range_ = range;
    residual_bits_ = static_cast<uint32_t>(std::bit_width(range)) - (std::has_single_bit(range));
    residual_min_ = -static_cast<int32_t>(range / 2);
    residual_max_ = static_cast<int32_t>(static_cast<uint32_t>(residual_min_) + range - 1);
  } else if (bits > 0 && bits < kWidestClass) {
    residual_bits_ = bits;
    residual_range_ = 1U << bits;
    residual_min_ = -static_cast<int32_t>(1U << (bits - 1));
    residual_max_ = static_cast<int32_t>((1U << (bits - 1)) - 1);
  } else {
    // `residual_range_` stays 0: 32-bit arithmetic wraps by itself, and no residual lies outside
    // these limits.
    residual_bits_ = kWidestClass;
    residual_min_ = INT32_MIN;
    residual_max_ = INT32_MAX;
  }
  const bool decoding = decoder != nullptr;
  class_models_.assign(contexts, SymbolModel(residual_bits_ + 1, decoding));
  position_models_.reserve(residual_bits_ + 1);
  // A filler, so that class k finds its model at index k.
  position_models_.emplace_back(2, decoding);
  for (uint32_t k = 1; k <= residual_bits_; ++k) {
    position_models_.emplace_back(1U << std::min(k, model_bits_), decoding);
  }
}

void ResidualCoder::reset_models() {
  for (SymbolModel& model : class_models_) model.reset();
  class_zero_model_.reset();
  static_assert(kWidestClass < 64);
  // With 8 bits there are nine entries and the mask is 0x1FE: classes 1 to 8 await their first
  // use.
  unreset_positions_ = ((uint64_t{1} << position_models_.size()) - 1) & ~uint64_t{1};
}

// A single fold suffices for a prediction and a value within 0 to range - 1. With 8 bits, going
// from 250 to 3 is -247, folded to 9; the decoder gets 259 and takes off 256.
void ResidualCoder::encode(int32_t prediction, int32_t value, uint32_t context) {
  auto residual =
      static_cast<int32_t>(static_cast<uint32_t>(value) - static_cast<uint32_t>(prediction));
  if (residual < residual_min_) {
    residual = static_cast<int32_t>(static_cast<uint32_t>(residual) + residual_range_);
  } else if (residual > residual_max_) {
    residual = static_cast<int32_t>(static_cast<uint32_t>(residual) - residual_range_);
  }
  write_residual(residual, class_models_[context]);
}

// Class 0 holds 0 and 1. Class 2 holds -3, -2, 3 and 4, at positions 0 to 3 in that order. Class
// 32 holds INT32_MIN alone and so needs no position.
void ResidualCoder::write_residual(int32_t residual, SymbolModel& class_model) {
  const auto c = static_cast<uint32_t>(residual);
  const uint32_t magnitude = residual <= 0 ? 0U - c : c - 1;
  const auto k = static_cast<uint32_t>(std::bit_width(magnitude));
  last_class_ = k;
  encoder_->encode_symbol(class_model, k);
  if (k == 0) {
    encoder_->encode_bit(class_zero_model_, c);
  } else if (k < kWidestClass) {
    const uint32_t position = residual < 0 ? c + ((1U << k) - 1) : c - 1;
    if (k <= model_bits_) {
      encoder_->encode_symbol(position_model(k), position);
    } else {
      // A residual of 600 has position 599 in class 10: with 8 model bits, 149 is modelled and the
      // low 2 bits, 3, go raw.
      const uint32_t raw_bits = k - model_bits_;
      encoder_->encode_symbol(position_model(k), position >> raw_bits);
      encoder_->write_raw_bits(raw_bits, position & ((1U << raw_bits) - 1));
    }
  }
}

}  // namespace quorvel
