#pragma once

#include <cstdint>
#include <vector>

#include "codec/range_decoder.h"
#include "codec/range_encoder.h"

namespace quorvel {

// Codes an integer against a prediction of it. The difference is folded into the range of the
// value's width and coded as its bit-length class, with a model chosen by the caller's context,
// followed by its place in the class: the high bits with a model per class, the rest raw.
// One object encodes or decodes, never both; it keeps a pointer to its range coder.
class ResidualCoder {
 public:
  static constexpr uint32_t kModelBits = 8;
  static constexpr uint32_t kWidestClass = 32;

  // `range` 0 folds by 2^bits.
  ResidualCoder(RangeEncoder& encoder, uint32_t bits, uint32_t contexts,
                uint32_t model_bits = kModelBits, uint32_t range = 0);
  ResidualCoder(RangeDecoder& decoder, uint32_t bits, uint32_t contexts,
                uint32_t model_bits = kModelBits, uint32_t range = 0);

  // Before every chunk: all models start afresh. `start` serves either side.
  void start_encoding() { reset_models(); }
  void start_decoding() { reset_models(); }
  void start() { reset_models(); }

  void encode(int32_t prediction, int32_t value, uint32_t context = 0);
  // Inline, with the residual read, as the inner loop of every codec.
  int32_t decode(int32_t prediction, uint32_t context = 0);

  // The class of the residual coded last, which codecs take as a context of later fields.
  uint32_t last_class() const { return last_class_; }

 private:
  ResidualCoder(RangeEncoder* encoder, RangeDecoder* decoder, uint32_t bits, uint32_t contexts,
                uint32_t model_bits, uint32_t range);
  void reset_models();
  // A chunk resets the model of a class when the class first occurs in it: most of the wide
  // classes never do.
  SymbolModel& position_model(uint32_t k) {
    if ((unreset_positions_ >> k & 1) != 0) [[unlikely]] {
      position_models_[k].reset();
      unreset_positions_ &= ~(uint64_t{1} << k);
    }
    return position_models_[k];
  }
  void write_residual(int32_t residual, SymbolModel& class_model);
  int32_t read_residual(SymbolModel& class_model);

  RangeEncoder* encoder_;
  RangeDecoder* decoder_;
  uint32_t model_bits_;
  uint32_t residual_bits_ = 0;
  uint32_t residual_range_ = 0;  // 0 stands for 2^32.
  int32_t residual_min_ = 0;
  int32_t residual_max_ = 0;
  uint32_t last_class_ = 0;
  std::vector<SymbolModel> class_models_;  // One per context.
  BitModel class_zero_model_;
  std::vector<SymbolModel> position_models_;  // Entry k for class k >= 1; entry 0 is unused.
  uint64_t unreset_positions_ = 0;            // Bit k for each of them not reset in this chunk.
};

inline int32_t ResidualCoder::read_residual(SymbolModel& class_model) {
  const uint32_t k = decoder_->decode_symbol(class_model);
  last_class_ = k;
  if (k == 0) return static_cast<int32_t>(decoder_->decode_bit(class_zero_model_));
  if (k >= kWidestClass) return residual_min_;
  uint32_t position = 0;
  if (k <= model_bits_) {
    position = decoder_->decode_symbol(position_model(k));
  } else {
    const uint32_t raw_bits = k - model_bits_;
    position =
        decoder_->decode_symbol(position_model(k)) << raw_bits | decoder_->read_raw_bits(raw_bits);
  }
  const uint32_t half = 1U << (k - 1);
  return static_cast<int32_t>(position >= half ? position + 1 : position - ((1U << k) - 1));
}

inline int32_t ResidualCoder::decode(int32_t prediction, uint32_t context) {
  const uint32_t sum = static_cast<uint32_t>(prediction) +
                       static_cast<uint32_t>(read_residual(class_models_[context]));
  if (static_cast<int32_t>(sum) < 0) return static_cast<int32_t>(sum + residual_range_);
  if (residual_range_ != 0 && sum >= residual_range_) {
    return static_cast<int32_t>(sum - residual_range_);
  }
  return static_cast<int32_t>(sum);
}

}  // namespace quorvel
