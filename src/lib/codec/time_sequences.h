#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "lib/codec/range_decoder.h"
#include "lib/codec/range_encoder.h"
#include "lib/codec/residual_coder.h"
#include "lib/codec/symbol_model.h"

namespace quorvel {

// Codes GPS times as up to four interleaved sequences, as the points of several flight lines or
// scanners give them, each predicted from its own last time and last step. A time is handled as
// the 64-bit integer with the same bytes, so every time, -0 and NaN included, keeps its bits.
//
// The items that code every time (`kCodesUnchanged`) spend a symbol on a time equal to the last
// one; the LAS 1.4 point codes only times that changed and has no such symbol.
template <class Coder, bool kCodesUnchanged>
class TimeSequences {
 public:
  explicit TimeSequences(Coder& coder)
      : coder_(coder),
        multiplier_(coder.make_symbol_model(kNewOnMultiplier + kSwitches + 1)),
        zero_step_(coder.make_symbol_model(kNewOnZeroStep + kSwitches + 1)),
        residual_(coder, 32, kContexts) {}

  // The start of a chunk: one sequence, at `first`.
  void set_up(int64_t first) {
    multiplier_.reset();
    zero_step_.reset();
    if constexpr (std::is_same_v<Coder, RangeDecoder>) {
      residual_.start_decoding();
    } else {
      residual_.start_encoding();
    }
    sequences_ = {};
    sequences_[0].time = first;
    current_ = newest_ = 0;
  }

  int64_t last_time() const { return sequences_[current_].time; }

  void encode(int64_t time) requires std::is_same_v<Coder, RangeEncoder> {
    const Sequence& sequence = sequences_[current_];
    if (kCodesUnchanged && time == sequence.time) {
      coder_.encode_symbol(sequence.step == 0 ? zero_step_ : multiplier_,
                           sequence.step == 0 ? 0 : kUnchangedOnMultiplier);
      return;
    }
    const std::optional<int32_t> difference = fitting_difference(time, sequence.time);
    if (sequence.step == 0) {
      if (difference) {
        coder_.encode_symbol(zero_step_, kStepOnZeroStep);
        encode_first_step(*difference);
      } else {
        encode_other_sequence(zero_step_, kNewOnZeroStep, time);
      }
    } else if (difference) {
      encode_step(*difference);
    } else {
      encode_other_sequence(multiplier_, kNewOnMultiplier, time);
    }
  }

  int64_t decode() requires std::is_same_v<Coder, RangeDecoder> {
    // A switch is followed by the time itself; corrupt code may switch on and on, until its
    // bytes run out.
    for (;;) {
      Sequence& sequence = sequences_[current_];
      if (sequence.step == 0) {
        const uint32_t symbol = coder_.decode_symbol(zero_step_);
        if (kCodesUnchanged && symbol == 0) return sequence.time;
        if (symbol == kStepOnZeroStep) {
          sequence.step = residual_.decode(0, kFirstStep);
          sequence.extremes = 0;
          return sequence.time = advance(sequence.time, sequence.step);
        }
        if (symbol == kNewOnZeroStep) return decode_new_sequence();
        current_ = (current_ + symbol - kNewOnZeroStep) % kSequences;
      } else {
        const uint32_t symbol = coder_.decode_symbol(multiplier_);
        if (symbol < kUnchangedOnMultiplier) {
          return sequence.time = advance(sequence.time, decode_step(sequence, symbol));
        }
        if (kCodesUnchanged && symbol == kUnchangedOnMultiplier) return sequence.time;
        if (symbol == kNewOnMultiplier) return decode_new_sequence();
        current_ = (current_ + symbol - kNewOnMultiplier) % kSequences;
      }
    }
  }

 private:
  static constexpr uint32_t kSequences = 4;
  static constexpr uint32_t kSwitches = kSequences - 1;
  static constexpr uint32_t kOffset = kCodesUnchanged ? 1 : 0;
  // Symbols while the last step is 0: the unchanged time, a first step, a new sequence, then the
  // switches to each other sequence.
  static constexpr uint32_t kStepOnZeroStep = kOffset;
  static constexpr uint32_t kNewOnZeroStep = kOffset + 1;
  // Symbols otherwise: multipliers of the last step up to 510, then as above.
  static constexpr uint32_t kLargestMultiple = 500;
  static constexpr uint32_t kSmallestMultiple = 510;  // Stands for -10 and below.
  static constexpr uint32_t kUnchangedOnMultiplier = 511;
  static constexpr uint32_t kNewOnMultiplier = kUnchangedOnMultiplier + kOffset;
  // Residual contexts.
  static constexpr uint32_t kFirstStep = 0, kSameStep = 1, kSmallMultiple = 2, kLargeMultiple = 3,
                            kHugeMultiple = 4, kNegativeMultiple = 5, kVeryNegativeMultiple = 6,
                            kZeroMultiple = 7, kHighHalf = 8, kContexts = 9;
  // How often an extreme multiple is seen before the step is taken from it.
  static constexpr int32_t kExtremesBeforeNewStep = 3;

  struct Sequence {
    int64_t time = 0;
    int32_t step = 0;
    int32_t extremes = 0;
  };

  static std::optional<int32_t> fitting_difference(int64_t to, int64_t from) {
    const auto difference = static_cast<int64_t>(static_cast<uint64_t>(to) - static_cast<uint64_t>(from));
    const auto narrow = static_cast<int32_t>(difference);
    if (narrow != difference) return std::nullopt;
    return narrow;
  }
  static int64_t advance(int64_t time, int32_t step) {
    return static_cast<int64_t>(static_cast<uint64_t>(time) + static_cast<uint64_t>(int64_t{step}));
  }
  static int32_t times(int32_t multiple, int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(multiple) * static_cast<uint32_t>(step));
  }
  static int32_t high_half(int64_t time) { return static_cast<int32_t>(static_cast<uint64_t>(time) >> 32); }

  void encode_first_step(int32_t step) {
    Sequence& sequence = sequences_[current_];
    residual_.encode(0, step, kFirstStep);
    sequence.step = step;
    sequence.extremes = 0;
    sequence.time = advance(sequence.time, step);
  }

  void encode_step(int32_t difference) {
    Sequence& sequence = sequences_[current_];
    const long long multiple =
        std::llround(static_cast<double>(difference) / static_cast<double>(sequence.step));
    if (multiple == 1) {
      coder_.encode_symbol(multiplier_, 1);
      residual_.encode(sequence.step, difference, kSameStep);
      sequence.extremes = 0;
    } else if (multiple > 1 && multiple < kLargestMultiple) {
      const auto symbol = static_cast<int32_t>(multiple);
      coder_.encode_symbol(multiplier_, static_cast<uint32_t>(symbol));
      residual_.encode(times(symbol, sequence.step), difference,
                       symbol < 10 ? kSmallMultiple : kLargeMultiple);
    } else if (multiple >= kLargestMultiple) {
      coder_.encode_symbol(multiplier_, kLargestMultiple);
      residual_.encode(times(kLargestMultiple, sequence.step), difference, kHugeMultiple);
      count_extreme(sequence, difference);
    } else if (multiple < 0 && multiple > -10) {
      const auto symbol = static_cast<int32_t>(multiple);
      coder_.encode_symbol(multiplier_, static_cast<uint32_t>(int32_t{kLargestMultiple} - symbol));
      residual_.encode(times(symbol, sequence.step), difference, kNegativeMultiple);
    } else if (multiple <= -10) {
      coder_.encode_symbol(multiplier_, kSmallestMultiple);
      residual_.encode(times(-10, sequence.step), difference, kVeryNegativeMultiple);
      count_extreme(sequence, difference);
    } else {
      coder_.encode_symbol(multiplier_, 0);
      residual_.encode(0, difference, kZeroMultiple);
      count_extreme(sequence, difference);
    }
    sequence.time = advance(sequence.time, difference);
  }

  int32_t decode_step(Sequence& sequence, uint32_t symbol) {
    if (symbol == 1) {
      sequence.extremes = 0;
      return residual_.decode(sequence.step, kSameStep);
    }
    if (symbol > 1 && symbol < kLargestMultiple) {
      const auto multiple = static_cast<int32_t>(symbol);
      return residual_.decode(times(multiple, sequence.step),
                              multiple < 10 ? kSmallMultiple : kLargeMultiple);
    }
    if (symbol > kLargestMultiple && symbol < kSmallestMultiple) {
      const int32_t multiple = int32_t{kLargestMultiple} - static_cast<int32_t>(symbol);
      return residual_.decode(times(multiple, sequence.step), kNegativeMultiple);
    }
    int32_t difference = 0;
    if (symbol == kLargestMultiple) {
      difference = residual_.decode(times(kLargestMultiple, sequence.step), kHugeMultiple);
    } else if (symbol == kSmallestMultiple) {
      difference = residual_.decode(times(-10, sequence.step), kVeryNegativeMultiple);
    } else {
      difference = residual_.decode(0, kZeroMultiple);
    }
    count_extreme(sequence, difference);
    return difference;
  }

  // A step far from the last one: after several in a row it becomes the step.
  static void count_extreme(Sequence& sequence, int32_t difference) {
    if (++sequence.extremes > kExtremesBeforeNewStep) {
      sequence.step = difference;
      sequence.extremes = 0;
    }
  }

  // A time too far from the current sequence: a switch to another one that is near enough, or
  // else a new sequence in the oldest slot.
  void encode_other_sequence(SymbolModel& model, uint32_t new_symbol, int64_t time) {
    for (uint32_t i = 1; i < kSequences; ++i) {
      const uint32_t other = (current_ + i) % kSequences;
      if (fitting_difference(time, sequences_[other].time)) {
        coder_.encode_symbol(model, new_symbol + i);
        current_ = other;
        encode(time);
        return;
      }
    }
    coder_.encode_symbol(model, new_symbol);
    residual_.encode(high_half(sequences_[current_].time), high_half(time), kHighHalf);
    coder_.write_raw_u32(static_cast<uint32_t>(time));
    newest_ = (newest_ + 1) % kSequences;
    current_ = newest_;
    sequences_[current_] = {time, 0, 0};
  }

  int64_t decode_new_sequence() {
    const int32_t high = residual_.decode(high_half(sequences_[current_].time), kHighHalf);
    const uint32_t low = coder_.read_raw_u32();
    newest_ = (newest_ + 1) % kSequences;
    current_ = newest_;
    const auto time = static_cast<int64_t>(uint64_t{static_cast<uint32_t>(high)} << 32 | low);
    sequences_[current_] = {time, 0, 0};
    return time;
  }

  Coder& coder_;
  SymbolModel multiplier_;
  SymbolModel zero_step_;
  ResidualCoder residual_;
  std::array<Sequence, kSequences> sequences_{};
  uint32_t current_ = 0;  // The sequence of the last time.
  uint32_t newest_ = 0;   // The sequence begun last.
};

}  // namespace quorvel
