/*
 * Codes 64-bit times as integers by their differences. In version 1 the first nonzero difference
 * of a chunk that fits 32 bits becomes a yardstick, and later ones are coded as a multiple of it
 * plus a residual; differences too wide for 32 bits send the whole time raw. Writer and reader
 * share one state layout and must change it in the same order, starting from reset at each chunk.
 * Version 2 hands its times to a separate encoder and decoder, started with the chunk's first
 * time.
 */
#include "codec/pointwise/gps_time11.h"

#include "stream/byte_order.h"

namespace quorvel {
namespace {

constexpr uint32_t kMultiplierSymbols = 512;
constexpr uint32_t kFirstDifferenceSymbols = 3;
constexpr uint32_t kContexts = 6;
// Multipliers take the symbols 0 to 509, and the two symbols above them are the special cases,
// which fills the 512 of the model.
constexpr uint32_t kMostMultiplier = 509;
constexpr uint32_t kRawTime = 510, kUnchangedTime = 511;
// Symbols while the last difference is 0.
constexpr uint32_t kFirstUnchanged = 0, kFirstDifference = 1, kFirstRaw = 2;
constexpr int32_t kCountedExtremes = 3;

// The cast keeps the low 32 bits, so the values are equal only if nothing was lost: 2147483648
// comes back negative and does not fit.
bool fits(int64_t difference) { return difference == static_cast<int32_t>(difference); }

// Unsigned arithmetic wraps where a signed overflow would be undefined, and plus() wraps the same
// way, so the reader gets the exact time back.
int64_t difference_of(int64_t time, int64_t last) {
  return static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(last));
}

int64_t plus(int64_t time, int32_t difference) {
  return static_cast<int64_t>(static_cast<uint64_t>(time) +
                              static_cast<uint64_t>(int64_t{difference}));
}

// d / D plus 0.5, truncated, and limited to 0 to 509.
uint32_t clamped_multiplier(int32_t difference, int32_t last_difference) {
  // The last difference must not be 0, which the callers ensure by their first branch. With 100 as
  // the last one, 250 gives 3 and 140 gives 1.
  const double quotient =
      static_cast<double>(difference) / static_cast<double>(last_difference) + 0.5;
  // Both limits are tested before the cast, since converting a negative or too large double to
  // uint32_t would be undefined.
  if (quotient >= kMostMultiplier) return kMostMultiplier;
  if (quotient < 1) return 0;
  return static_cast<uint32_t>(quotient);
}

// The prediction of a difference and its residual context for a multiplier symbol.
struct Prediction {
  int32_t value;
  uint32_t context;
};
// Context 0 is left to the first difference, which is coded without a multiplier.
Prediction predicted(uint32_t multiplier, int32_t last_difference) {
  if (multiplier == 1) return {last_difference, 1};
  if (multiplier == 0) return {last_difference / 4, 2};
  // The product may exceed 32 bits; multiplied as unsigned it wraps alike on both sides, so the
  // residual still matches.
  const auto product = static_cast<int32_t>(multiplier * static_cast<uint32_t>(last_difference));
  return {product, multiplier < 10 ? 3U : multiplier < 50 ? 4U : 5U};
}

template <class Coder>
void update(GpsTime11StateV1<Coder>& state, uint32_t multiplier, int32_t difference) {
  // Multipliers from 2 to 508 leave the yardstick alone. The extremes 0 and 509 replace it only at
  // the fourth occurrence, and these need not be consecutive, as other multipliers do not clear
  // the counter.
  if (multiplier == 1 || ((multiplier == 0 || multiplier == kMostMultiplier) &&
                          ++state.extreme_counter > kCountedExtremes)) {
    state.last_difference = difference;
    state.extreme_counter = 0;
  }
}

}  // namespace

template <class Coder>
GpsTime11StateV1<Coder>::GpsTime11StateV1(Coder& coder)
    : multiplier_model(coder.make_symbol_model(kMultiplierSymbols)),
      first_difference_model(coder.make_symbol_model(kFirstDifferenceSymbols)),
      residuals(coder, 32, kContexts) {}

template <class Coder>
void GpsTime11StateV1<Coder>::reset(const uint8_t* item) {
  multiplier_model.reset();
  first_difference_model.reset();
  residuals.start();
  last_time = load<int64_t>(item);
  last_difference = 0;
  extreme_counter = 0;
}

// The members are defined here, not in the header, so both instances must be made here for other
// sources to link.
template struct GpsTime11StateV1<RangeEncoder>;
template struct GpsTime11StateV1<RangeDecoder>;

void GpsTime11WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  GpsTime11StateV1<RangeEncoder>& s = state_;
  const auto time = load<int64_t>(item);
  const int64_t difference = difference_of(time, s.last_time);
  if (s.last_difference == 0) {
    if (difference == 0) {
      encoder_.encode_symbol(s.first_difference_model, kFirstUnchanged);
    } else if (fits(difference)) {
      encoder_.encode_symbol(s.first_difference_model, kFirstDifference);
      s.residuals.encode(0, static_cast<int32_t>(difference));
      s.last_difference = static_cast<int32_t>(difference);
    } else {
      encoder_.encode_symbol(s.first_difference_model, kFirstRaw);
      encoder_.write_raw_u64(static_cast<uint64_t>(time));
    }
  } else if (difference == 0) {
    encoder_.encode_symbol(s.multiplier_model, kUnchangedTime);
  } else if (fits(difference)) {
    const auto step = static_cast<int32_t>(difference);
    const uint32_t multiplier = clamped_multiplier(step, s.last_difference);
    encoder_.encode_symbol(s.multiplier_model, multiplier);
    const Prediction prediction = predicted(multiplier, s.last_difference);
    s.residuals.encode(prediction.value, step, prediction.context);
    // Must follow the prediction, which uses the old last difference; the reader updates at the
    // same point.
    update(s, multiplier, step);
  } else {
    encoder_.encode_symbol(s.multiplier_model, kRawTime);
    encoder_.write_raw_u64(static_cast<uint64_t>(time));
  }
  s.last_time = time;
}

void GpsTime11ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  GpsTime11StateV1<RangeDecoder>& s = state_;
  if (s.last_difference == 0) {
    const uint32_t symbol = decoder_.decode_symbol(s.first_difference_model);
    // The remaining symbol, an unchanged time, needs no branch: last_time is stored again as it
    // is.
    if (symbol == kFirstDifference) {
      s.last_difference = s.residuals.decode(0);
      s.last_time = plus(s.last_time, s.last_difference);
    } else if (symbol == kFirstRaw) {
      s.last_time = static_cast<int64_t>(decoder_.read_raw_u64());
    }
  } else {
    const uint32_t symbol = decoder_.decode_symbol(s.multiplier_model);
    if (symbol == kRawTime) {
      s.last_time = static_cast<int64_t>(decoder_.read_raw_u64());
    } else if (symbol != kUnchangedTime) {
      const Prediction prediction = predicted(symbol, s.last_difference);
      const int32_t step = s.residuals.decode(prediction.value, prediction.context);
      update(s, symbol, step);
      s.last_time = plus(s.last_time, step);
    }
  }
  store(item, s.last_time);
}

void GpsTime11WriterV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  times_.start(load<int64_t>(item));
}

void GpsTime11WriterV2::write(const uint8_t* item, uint32_t& /*context*/) {
  times_.encode(load<int64_t>(item));
}

void GpsTime11ReaderV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  times_.start(load<int64_t>(item));
}

void GpsTime11ReaderV2::read(uint8_t* item, uint32_t& /*context*/) { store(item, times_.decode()); }

}  // namespace quorvel
