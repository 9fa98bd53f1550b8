/*
 * Codes each time against the one before it, as a multiple of a remembered difference plus a
 * residual, so evenly spaced times leave small residuals. Version 1 keeps this state here: writer
 * and reader start from the same item, then take the same branches and call the same update, which
 * keeps their states equal. A change to the symbols, predictions or contexts must therefore be
 * made on both sides. Version 2 hands the whole time to the shared sequence coder.
 */
#include "lib/codec/pointwise/gps_time11.h"

#include "lib/model/stream/byte_order.h"

namespace quorvel {
namespace {

constexpr uint32_t kMultiplierSymbols = 512;
constexpr uint32_t kFirstDifferenceSymbols = 3;
constexpr uint32_t kContexts = 6;
constexpr uint32_t kMostMultiplier = 509;
constexpr uint32_t kRawTime = 510, kUnchangedTime = 511;
// Symbols while the last difference is 0.
constexpr uint32_t kFirstUnchanged = 0, kFirstDifference = 1, kFirstRaw = 2;
constexpr int32_t kCountedExtremes = 3;

bool fits(int64_t difference) { return difference == static_cast<int32_t>(difference); }

// Subtracts in unsigned arithmetic, because signed overflow is undefined. The wrap does no harm,
// since plus() wraps back: from the largest int64_t to the smallest the difference is 1, and
// adding 1 restores the time.
int64_t difference_of(int64_t time, int64_t last) {
  return static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(last));
}

int64_t plus(int64_t time, int32_t difference) {
  return static_cast<int64_t>(static_cast<uint64_t>(time) +
                              static_cast<uint64_t>(int64_t{difference}));
}

// d / D plus 0.5, truncated, and limited to 0 to 509.
uint32_t clamped_multiplier(int32_t difference, int32_t last_difference) {
  const double quotient =
      static_cast<double>(difference) / static_cast<double>(last_difference) + 0.5;
  // The limits are tested before the cast, as a negative quotient of -1 or less can't be converted
  // to uint32_t. With a last difference of 100, a step of 250 gives 3, while 49 and -300 both give
  // 0.
  if (quotient >= kMostMultiplier) return kMostMultiplier;
  if (quotient < 1) return 0;
  return static_cast<uint32_t>(quotient);
}

// The prediction of a difference and its residual context for a multiplier symbol.
struct Prediction {
  int32_t value;
  uint32_t context;
};
// Multiplier 3 with a last difference of 100 predicts 300 in context 3, which leaves -50 to code
// for a step of 250. The product is taken unsigned so that a large one wraps, and does so alike
// when writing and reading.
Prediction predicted(uint32_t multiplier, int32_t last_difference) {
  if (multiplier == 1) return {last_difference, 1};
  if (multiplier == 0) return {last_difference / 4, 2};
  const auto product = static_cast<int32_t>(multiplier * static_cast<uint32_t>(last_difference));
  return {product, multiplier < 10 ? 3U : multiplier < 50 ? 4U : 5U};
}

// Multipliers 2 to 508 leave the state alone. The extremes 0 and 509 are counted, and the fourth
// since the last reset replaces the difference, so a single outlier doesn't disturb the prediction
// but a lasting change of spacing is taken up.
void update(GpsTime11StateV1& state, uint32_t multiplier, int32_t difference) {
  if (multiplier == 1) {
    state.last_difference = difference;
    state.extreme_counter = 0;
  } else if ((multiplier == 0 || multiplier == kMostMultiplier) &&
             ++state.extreme_counter > kCountedExtremes) {
    state.last_difference = difference;
    state.extreme_counter = 0;
  }
}

}  // namespace

GpsTime11WriterV1::GpsTime11WriterV1(RangeEncoder& encoder)
    : encoder_(encoder),
      multiplier_model_(encoder.make_symbol_model(kMultiplierSymbols)),
      first_difference_model_(encoder.make_symbol_model(kFirstDifferenceSymbols)),
      residuals_(encoder, 32, kContexts) {}

void GpsTime11WriterV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  multiplier_model_.reset();
  first_difference_model_.reset();
  residuals_.start_encoding();
  state_ = {load<int64_t>(item), 0, 0};
}

void GpsTime11WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto time = load<int64_t>(item);
  const int64_t difference = difference_of(time, state_.last_time);
  // A last difference of 0 can't be a divisor, so a separate model with three symbols serves until
  // a nonzero difference that fits in 32 bits arrives. A raw time leaves it at 0, and the next
  // time comes through here again.
  if (state_.last_difference == 0) {
    if (difference == 0) {
      encoder_.encode_symbol(first_difference_model_, kFirstUnchanged);
    } else if (fits(difference)) {
      encoder_.encode_symbol(first_difference_model_, kFirstDifference);
      residuals_.encode(0, static_cast<int32_t>(difference));
      state_.last_difference = static_cast<int32_t>(difference);
    } else {
      encoder_.encode_symbol(first_difference_model_, kFirstRaw);
      encoder_.write_raw_u64(static_cast<uint64_t>(time));
    }
  } else if (difference == 0) {
    encoder_.encode_symbol(multiplier_model_, kUnchangedTime);
  } else if (fits(difference)) {
    const auto step = static_cast<int32_t>(difference);
    const uint32_t multiplier = clamped_multiplier(step, state_.last_difference);
    encoder_.encode_symbol(multiplier_model_, multiplier);
    const Prediction prediction = predicted(multiplier, state_.last_difference);
    residuals_.encode(prediction.value, step, prediction.context);
    update(state_, multiplier, step);
  } else {
    // A raw time moves last_time only; the remembered difference still predicts the step after the
    // gap.
    encoder_.encode_symbol(multiplier_model_, kRawTime);
    encoder_.write_raw_u64(static_cast<uint64_t>(time));
  }
  state_.last_time = time;
}

GpsTime11ReaderV1::GpsTime11ReaderV1(RangeDecoder& decoder)
    : decoder_(decoder),
      multiplier_model_(decoder.make_symbol_model(kMultiplierSymbols)),
      first_difference_model_(decoder.make_symbol_model(kFirstDifferenceSymbols)),
      residuals_(decoder, 32, kContexts) {}

void GpsTime11ReaderV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  multiplier_model_.reset();
  first_difference_model_.reset();
  residuals_.start_decoding();
  state_ = {load<int64_t>(item), 0, 0};
}

void GpsTime11ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  // Tests the state before decoding, as the writer did before encoding. The model must be known
  // first, because symbol 1 is a first difference in one and a multiplier in the other.
  if (state_.last_difference == 0) {
    const uint32_t symbol = decoder_.decode_symbol(first_difference_model_);
    if (symbol == kFirstDifference) {
      state_.last_difference = residuals_.decode(0);
      state_.last_time = plus(state_.last_time, state_.last_difference);
    } else if (symbol == kFirstRaw) {
      state_.last_time = static_cast<int64_t>(decoder_.read_raw_u64());
    }
  } else {
    const uint32_t symbol = decoder_.decode_symbol(multiplier_model_);
    if (symbol == kRawTime) {
      state_.last_time = static_cast<int64_t>(decoder_.read_raw_u64());
    } else if (symbol != kUnchangedTime) {
      const Prediction prediction = predicted(symbol, state_.last_difference);
      const int32_t step = residuals_.decode(prediction.value, prediction.context);
      update(state_, symbol, step);
      state_.last_time = plus(state_.last_time, step);
    }
  }
  store(item, state_.last_time);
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
