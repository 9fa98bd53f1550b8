/*
 * Codes a changed time as a symbol and a residual when its difference from the current sequence's
 * last time fits in 32 bits, and otherwise switches to a sequence where it fits or starts a new
 * one. The symbol comes from one of two models, chosen by whether the sequence's last difference
 * is 0, as no multiplier can be formed from 0. Encoder and decoder make the same updates to last
 * times, last differences, counters and the current and newest index; a divergence would spoil the
 * times after it. `start` must come before the first `encode` or `decode` of a chunk.
 */
#include "codec/gps_time_sequences.h"

namespace quorvel {
namespace {

// After the fitting difference: a new sequence, then the switches to the other three.
constexpr uint32_t kSequenceSymbols = GpsTimeSequences::kSequences;
constexpr uint32_t kFirstDifferenceSymbols = 1 + kSequenceSymbols;

uint32_t high_half(int64_t time) {
  return static_cast<uint32_t>(static_cast<uint64_t>(time) >> 32);
}

// Multiplies unsigned, so that an overflow wraps alike on both sides instead of being undefined. A
// negative multiplier arrives as its two's complement: -3 cast to unsigned, times 100, gives -300.
int32_t product(uint32_t multiplier, int32_t difference) {
  return static_cast<int32_t>(multiplier * static_cast<uint32_t>(difference));
}

int64_t plus(int64_t time, int32_t difference) {
  return static_cast<int64_t>(static_cast<uint64_t>(time) +
                              static_cast<uint64_t>(int64_t{difference}));
}

// d / D rounded to the nearest integer, halves away from zero.
int64_t rounded_multiplier(int32_t difference, int32_t last_difference) {
  // The last difference must not be 0; both callers' paths with 0 use the first-difference model
  // instead.
  const double quotient = static_cast<double>(difference) / static_cast<double>(last_difference);
  // The cast cuts towards zero, hence the half with the quotient's sign: 1.49 becomes 1.99 and
  // then 1, and -1.5 becomes -2.
  return static_cast<int64_t>(quotient >= 0 ? quotient + 0.5 : quotient - 0.5);
}

}  // namespace

// The models are sized from `unchanged_symbols_`, which must therefore stay declared before them.
// With unchanged times coded, the multiplier model has 511 + 1 + 4 = 516 symbols and the
// first-difference model 1 + 5 = 6.
GpsTimeEncoder::GpsTimeEncoder(RangeEncoder& encoder, bool codes_unchanged)
    : encoder_(encoder),
      unchanged_symbols_(codes_unchanged ? 1 : 0),
      multiplier_model_(kMultiplierSymbols + unchanged_symbols_ + kSequenceSymbols, false),
      first_difference_model_(unchanged_symbols_ + kFirstDifferenceSymbols, false),
      residuals_(encoder, 32, kContexts) {}

void GpsTimeEncoder::start(int64_t first_time) {
  // Clears the sequences of the base class alone, so the models and the residual coder are reset
  // one by one.
  reset(first_time);
  multiplier_model_.reset();
  first_difference_model_.reset();
  residuals_.start_encoding();
}

void GpsTimeEncoder::encode(int64_t time) {
  // At most one switch: the sequence switched to takes the time as a fitting difference.
  for (;;) {
    const int64_t last = last_times_[current_];
    const int32_t last_difference = last_differences_[current_];
    const bool first_difference = last_difference == 0;
    SymbolModel& model = first_difference ? first_difference_model_ : multiplier_model_;
    // The symbol of a new sequence; adding 1 to 3 gives the switches. It is 2 or 512 when
    // unchanged times are coded, and 1 or 511 when they are not.
    const uint32_t after_fitting =
        first_difference ? unchanged_symbols_ + 1 : kMultiplierSymbols + unchanged_symbols_;
    if (unchanged_symbols_ != 0 && time == last) {
      encoder_.encode_symbol(model, first_difference ? 0 : kMultiplierSymbols);
      return;
    }
    const auto difference64 =
        static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(last));
    if (fits(difference64)) {
      const auto difference = static_cast<int32_t>(difference64);
      if (first_difference) {
        encoder_.encode_symbol(model, unchanged_symbols_);
        residuals_.encode(0, difference, kFirstDifferenceContext);
        last_differences_[current_] = difference;
        counters_[current_] = 0;
      } else {
        const int64_t multiplier = rounded_multiplier(difference, last_difference);
        if (multiplier == 1) {
          encoder_.encode_symbol(model, kSameMultiplier);
          // The stored difference is kept, not replaced: with 1000 stored, a difference of 1010
          // rounds to multiplier 1 and is coded against 1000.
          residuals_.encode(last_difference, difference, 1);
          counters_[current_] = 0;
        } else if (multiplier >= 2 && multiplier < kMostMultiplier) {
          const auto symbol = static_cast<uint32_t>(multiplier);
          encoder_.encode_symbol(model, symbol);
          residuals_.encode(product(symbol, last_difference), difference, symbol < 10 ? 2 : 3);
        } else if (multiplier >= kMostMultiplier) {
          encoder_.encode_symbol(model, kMostMultiplier);
          residuals_.encode(product(kMostMultiplier, last_difference), difference, 4);
          // The fourth counted extreme replaces the stored difference. Multipliers 2 to 499 and -1
          // to -9 neither count nor clear the counter, while 1 clears it.
          count_extreme(difference);
        } else if (multiplier > kMostNegativeMultiplier && multiplier < 0) {
          // Maps -1 to -9 onto 501 to 509: a multiplier of -3 is sent as 503.
          encoder_.encode_symbol(model, static_cast<uint32_t>(kMostMultiplier - multiplier));
          residuals_.encode(product(static_cast<uint32_t>(multiplier), last_difference), difference,
                            5);
        } else if (multiplier < 0) {
          encoder_.encode_symbol(model, kMostNegative);
          residuals_.encode(
              product(static_cast<uint32_t>(kMostNegativeMultiplier), last_difference), difference,
              6);
          count_extreme(difference);
        } else {
          // The quotient lies within half of zero, so the difference is coded against 0 and counts
          // as an extreme too.
          encoder_.encode_symbol(model, 0);
          residuals_.encode(0, difference, 7);
          count_extreme(difference);
        }
      }
      last_times_[current_] = time;
      return;
    }
    bool switched = false;
    // Looks from the next sequence onwards, wrapping round: from sequence 3, step 2 means sequence
    // 1. Slots not started yet take part with a last time of 0.
    for (uint32_t step = 1; step < kSequences && !switched; ++step) {
      const uint32_t other = (current_ + step) % kSequences;
      if (fits(static_cast<int64_t>(static_cast<uint64_t>(time) -
                                    static_cast<uint64_t>(last_times_[other])))) {
        // The switch is coded with the model of the sequence being left, since the decoder does
        // not know the new one yet.
        encoder_.encode_symbol(model, after_fitting + step);
        current_ = other;
        switched = true;
      }
    }
    if (switched) continue;
    encoder_.encode_symbol(model, after_fitting);
    start_sequence(time);
    return;
  }
}

void GpsTimeEncoder::start_sequence(int64_t time) {
  // The high half is predicted from the sequence being left, so this must run before `current_`
  // moves.
  residuals_.encode(static_cast<int32_t>(high_half(last_times_[current_])),
                    static_cast<int32_t>(high_half(time)), kHighHalfContext);
  encoder_.write_raw_u32(static_cast<uint32_t>(time));
  // Slots are taken in turn, so a fifth sequence overwrites the first: after slot 3 comes slot 0.
  newest_ = (newest_ + 1) % kSequences;
  current_ = newest_;
  last_differences_[current_] = 0;
  counters_[current_] = 0;
  last_times_[current_] = time;
}

GpsTimeDecoder::GpsTimeDecoder(RangeDecoder& decoder, bool codes_unchanged)
    : decoder_(decoder),
      unchanged_symbols_(codes_unchanged ? 1 : 0),
      multiplier_model_(kMultiplierSymbols + unchanged_symbols_ + kSequenceSymbols, true),
      first_difference_model_(unchanged_symbols_ + kFirstDifferenceSymbols, true),
      residuals_(decoder, 32, kContexts) {}

void GpsTimeDecoder::start(int64_t first_time) {
  reset(first_time);
  multiplier_model_.reset();
  first_difference_model_.reset();
  residuals_.start_decoding();
}

int64_t GpsTimeDecoder::decode() {
  // Each pass reads one symbol; four switches in a row leave the loop and count as corrupt data.
  for (size_t switches = 0; switches < kSequences; ++switches) {
    int64_t& last = last_times_[current_];
    const int32_t last_difference = last_differences_[current_];
    uint32_t step = 0;
    if (last_difference == 0) {
      uint32_t symbol = decoder_.decode_symbol(first_difference_model_);
      if (symbol < unchanged_symbols_) return last;
      symbol -= unchanged_symbols_;
      if (symbol == 0) {
        const int32_t difference = residuals_.decode(0, kFirstDifferenceContext);
        last_differences_[current_] = difference;
        counters_[current_] = 0;
        return last = plus(last, difference);
      }
      step = symbol - 1;
    } else {
      uint32_t symbol = decoder_.decode_symbol(multiplier_model_);
      if (symbol < kMultiplierSymbols) {
        int32_t difference = 0;
        if (symbol == kSameMultiplier) {
          difference = residuals_.decode(last_difference, 1);
          counters_[current_] = 0;
        } else if (symbol < kMostMultiplier && symbol != 0) {
          difference = residuals_.decode(product(symbol, last_difference), symbol < 10 ? 2 : 3);
        } else if (symbol == kMostMultiplier) {
          difference = residuals_.decode(product(kMostMultiplier, last_difference), 4);
          count_extreme(difference);
        } else if (symbol > kMostMultiplier && symbol < kMostNegative) {
          // The unsigned subtraction wraps to the negative multiplier: 500 - 503 stands for -3.
          difference = residuals_.decode(product(kMostMultiplier - symbol, last_difference), 5);
        } else if (symbol == kMostNegative) {
          difference = residuals_.decode(
              product(static_cast<uint32_t>(kMostNegativeMultiplier), last_difference), 6);
          count_extreme(difference);
        } else {
          difference = residuals_.decode(0, 7);
          count_extreme(difference);
        }
        return last = plus(last, difference);
      }
      symbol -= kMultiplierSymbols;
      if (symbol < unchanged_symbols_) return last;
      step = symbol - unchanged_symbols_;
    }
    if (step == 0) {
      start_sequence();
      // `last` still refers to the slot that was left, so the time is read through the moved
      // `current_`.
      return last_times_[current_];
    }
    current_ = (current_ + step) % kSequences;
  }
  throw CorruptData();
}

void GpsTimeDecoder::start_sequence() {
  // Mirrors the encoder's order: high half against the sequence being left, then the raw low half,
  // then the move to the new slot.
  const auto high = static_cast<uint32_t>(
      residuals_.decode(static_cast<int32_t>(high_half(last_times_[current_])), kHighHalfContext));
  const uint32_t low = decoder_.read_raw_u32();
  newest_ = (newest_ + 1) % kSequences;
  current_ = newest_;
  last_times_[current_] = static_cast<int64_t>(uint64_t{high} << 32 | low);
  last_differences_[current_] = 0;
  counters_[current_] = 0;
}

}  // namespace quorvel
