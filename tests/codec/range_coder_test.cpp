/*
 * Checks the range encoder and decoder against each other, along with the adaptive models they
 * share, through byte streams held in memory. The main test draws a random list of operations,
 * encodes it, and then decodes by walking the same list in the same order. The list has to steer
 * the decoder, which must be told before each step which model or bit width comes next. The other
 * tests pin the models' numbers, carries in long code, and the exceptions for corrupt or short
 * code.
 */
#include <gtest/gtest.h>

#include <variant>

#include "codec/range_decoder.h"
#include "codec/range_encoder.h"
#include "support/files.h"
#include "support/random.h"

namespace quorvel {
namespace {

// Even with nothing encoded, finish() leaves four bytes, as many as a decoder reads ahead.
TEST(RangeEncoder, EmptyCodeIsOneByteAndThreeZeros) {
  MemoryByteStreamOut out;
  RangeEncoder encoder;
  encoder.start(out);
  encoder.finish();
  EXPECT_EQ(Bytes(out.data().begin(), out.data().end()), (Bytes{1, 0, 0, 0}));
}

TEST(BitModel, AdaptIntervalGrowsByAQuarterUpTo64) {
  BitModel model;
  std::vector<uint32_t> intervals;
  for (int rebuild = 0; rebuild < 17; ++rebuild) {
    intervals.push_back(model.adapt_interval);
    // The loop takes the interval once, before counting starts, so it counts exactly one
    // interval's worth of bits and the next pass sees the grown value. Growth truncates: 5 * 5 / 4
    // gives 6, 7 * 5 / 4 gives 8, and 63 * 5 / 4 = 78 is capped at 64.
    for (uint32_t bit = model.adapt_interval; bit > 0; --bit) model.count(1);
  }
  EXPECT_EQ(intervals,
            (std::vector<uint32_t>{4, 5, 6, 7, 8, 10, 12, 15, 18, 22, 27, 33, 41, 51, 63, 64, 64}));
}

TEST(SymbolModel, OnlyDecodersOfMoreThanTwoSymbolsKeepALookupTable) {
  struct Case {
    uint32_t symbols;
    bool decoder_side;
    uint32_t lookup_entries;
  };
  // The expected sizes are four entries per symbol, with the symbol count rounded up to a power of
  // two and the table capped at 512. So 17 symbols round up to 32 and get 128 entries, while 256
  // would need 1024 and get 512.
  for (const Case& c :
       {Case{2, true, 0}, Case{3, true, 16}, Case{16, true, 64}, Case{17, true, 128},
        Case{256, true, 512}, Case{2048, true, 512}, Case{2048, false, 0}}) {
    SymbolModel model(c.symbols, c.decoder_side);
    // After reset() the division truncates before the multiplication: for 3 symbols, 0x80000000 /
    // 3 = 715827882, times 1, shifted right by 16, is 10922.
    model.reset();
    EXPECT_EQ(model.lookup_entries(), c.lookup_entries) << c.symbols;
    // All counts 1: a uniform distribution.
    EXPECT_EQ(model.cumulative(c.symbols / 2), (0x80000000U / c.symbols * (c.symbols / 2)) >> 16);
  }
}

// One coding operation of a random mix.
struct Bit {
  uint32_t value;
};
// Here model is an index into kSymbolCounts and into the vector from models_of(), not a symbol
// count.
struct Symbol {
  size_t model;
  uint32_t value;
};
struct Raw {
  uint32_t bits;
  uint32_t value;
};
struct Raw64 {
  uint64_t value;
};
using Operation = std::variant<Bit, Symbol, Raw, Raw64>;

// Two symbols take one comparison; more take the lookup table, which for 2048 is at its largest.
constexpr std::array<uint32_t, 7> kSymbolCounts{2, 3, 16, 17, 100, 256, 2048};

std::vector<Operation> random_operations(size_t count, uint32_t seed) {
  Random random(seed);
  std::vector<Operation> operations;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t kind = random() % 10;
    if (kind < 4) {
      // Skewed, so that the models learn something.
      operations.emplace_back(Bit{random() % 8 == 0 ? 1U : 0U});
    } else if (kind < 8) {
      const size_t model = random() % kSymbolCounts.size();
      const uint32_t symbols = kSymbolCounts[model];
      // Two draws in three fall on the last two symbols, which skews the models; the rest spread
      // over the whole alphabet. Both forms stay below symbols as long as each model has at least
      // two.
      const uint32_t value = random() % 3 == 0 ? random() % symbols : symbols - 1 - random() % 2;
      operations.emplace_back(Symbol{model, value});
    } else if (kind == 8) {
      const uint32_t bits = 1 + random() % 32;
      // Shifting a 32-bit one by 32 is undefined, so the full width skips the mask. For 5 bits the
      // mask is 31.
      operations.emplace_back(Raw{bits, bits == 32 ? random() : random() & ((1U << bits) - 1)});
    } else {
      operations.emplace_back(Raw64{uint64_t{random()} << 32 | random()});
    }
  }
  return operations;
}

// Keeps the order of kSymbolCounts, so that a Symbol's index finds the same model on both sides.
// Each coder makes its own models, since only the decoder's carry lookup tables.
template <class Coder>
std::vector<SymbolModel> models_of(const Coder& coder) {
  std::vector<SymbolModel> models;
  for (const uint32_t symbols : kSymbolCounts) {
    models.push_back(coder.make_symbol_model(symbols));
    models.back().reset();
  }
  return models;
}

TEST(RangeCoder, DecodesWhatItEncoded) {
  for (const uint32_t seed : {1U, 2U, 3U}) {
    const std::vector<Operation> operations = random_operations(200000, seed);
    MemoryByteStreamOut out;
    {
      RangeEncoder encoder;
      encoder.start(out);
      BitModel bit_model;
      std::vector<SymbolModel> models = models_of(encoder);
      for (const Operation& operation : operations) {
        // A new alternative in Operation needs a branch here and in the decoding loop; otherwise
        // std::get<Raw64> throws std::bad_variant_access.
        if (const auto* bit = std::get_if<Bit>(&operation)) {
          encoder.encode_bit(bit_model, bit->value);
        } else if (const auto* symbol = std::get_if<Symbol>(&operation)) {
          encoder.encode_symbol(models[symbol->model], symbol->value);
        } else if (const auto* raw = std::get_if<Raw>(&operation)) {
          encoder.write_raw_bits(raw->bits, raw->value);
        } else {
          encoder.write_raw_u64(std::get<Raw64>(operation).value);
        }
      }
      encoder.finish();
    }
    MemoryByteStreamIn in(out.data());
    RangeDecoder decoder;
    decoder.start(in);
    // The models adapt as they code, so decoding has to begin with fresh ones, not with those the
    // encoder has trained.
    BitModel bit_model;
    std::vector<SymbolModel> models = models_of(decoder);
    for (size_t i = 0; i < operations.size(); ++i) {
      const Operation& operation = operations[i];
      if (const auto* bit = std::get_if<Bit>(&operation)) {
        // One wrong value puts the decoder out of step for everything after it, so the first
        // mismatch ends the test.
        ASSERT_EQ(decoder.decode_bit(bit_model), bit->value) << i;
      } else if (const auto* symbol = std::get_if<Symbol>(&operation)) {
        ASSERT_EQ(decoder.decode_symbol(models[symbol->model]), symbol->value) << i;
      } else if (const auto* raw = std::get_if<Raw>(&operation)) {
        ASSERT_EQ(decoder.read_raw_bits(raw->bits), raw->value) << i;
      } else {
        ASSERT_EQ(decoder.read_raw_u64(), std::get<Raw64>(operation).value) << i;
      }
    }
    // The decoder reads exactly the four bytes ahead that the encoder wrote at the end.
    EXPECT_EQ(in.tell(), std::ssize(out.data()));
  }
}

TEST(RangeCoder, LongRunsOfOneSymbolCarryThroughTheRing) {
  // A near-certain symbol shrinks the interval slowly, so that the base carries often.
  MemoryByteStreamOut out;
  RangeEncoder encoder;
  encoder.start(out);
  SymbolModel model = encoder.make_symbol_model(2);
  model.reset();
  Random random(7);
  std::vector<uint32_t> symbols;
  for (int i = 0; i < 2000000; ++i) symbols.push_back(random() % 1000 == 0 ? 0 : 1);
  for (const uint32_t symbol : symbols) encoder.encode_symbol(model, symbol);
  encoder.finish();

  MemoryByteStreamIn in(out.data());
  RangeDecoder decoder;
  decoder.start(in);
  SymbolModel decoding = decoder.make_symbol_model(2);
  decoding.reset();
  for (size_t i = 0; i < symbols.size(); ++i)
    ASSERT_EQ(decoder.decode_symbol(decoding), symbols[i]);
}

TEST(RangeDecoder, RejectsCodeThatNoEncoderWrites) {
  // Eight bytes are more than start() reads, so the exception comes from the value of the code and
  // not from running out of bytes.
  const Bytes all_ones(8, 0xFF);
  MemoryByteStreamIn in(all_ones);
  RangeDecoder decoder;
  EXPECT_THROW(decoder.start(in), CorruptData);

  // Code just below the top: four raw bits would decode to 16.
  const Bytes near_top{0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0};
  // With the interval at 0xFFFFFFFF, four raw bits give steps of 0x0FFFFFFF, and 0xFFFFFFFE /
  // 0x0FFFFFFF is 16, one above the largest four-bit value. The same decoder is started again here
  // after its first start() threw.
  MemoryByteStreamIn raw(near_top);
  decoder.start(raw);
  EXPECT_THROW(decoder.read_raw_bits(4), CorruptData);
}

TEST(RangeDecoder, SignalsTheEndOfItsBytes) {
  // One byte short of the four that start() needs; this has to surface as EndOfData, distinct from
  // CorruptData.
  const Bytes short_code{0x10, 0, 0};
  MemoryByteStreamIn in(short_code);
  RangeDecoder decoder;
  EXPECT_THROW(decoder.start(in), EndOfData);
}

}  // namespace
}  // namespace quorvel
