#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

// The adaptive distribution of 2 to 2048 symbols, as the range coder uses it: a cumulative
// distribution scaled to 2^15, rebuilt after a growing number of symbols. A model of the decoding
// side with more than two symbols keeps a table that narrows the search for a symbol.
class SymbolModel {
 public:
  static constexpr uint32_t kMostSymbols = 2048;
  static constexpr uint32_t kLengthShift = 15;

  // `num_symbols` from 2 to 2048. The model must be reset before use.
  SymbolModel(uint32_t num_symbols, bool decoder_side);

  // Every symbol counted once.
  void reset();

  // Called after each symbol.
  void count(uint32_t symbol) {
    ++tables_[counts_at() + symbol];
    if (--adapt_countdown_ == 0) [[unlikely]] {
      rebuild();
    }
  }

  uint32_t num_symbols() const { return num_symbols_; }
  uint32_t highest_symbol() const { return num_symbols_ - 1; }
  // Of every symbol and of `num_symbols`, where it is 2^15.
  uint32_t cumulative(uint32_t symbol) const { return tables_[symbol]; }
  bool has_lookup() const { return lookup_shift_ != 0; }
  uint32_t lookup_shift() const { return lookup_shift_; }
  // The last symbol whose cumulative count lies below `index << lookup_shift`, from index 1 to
  // `lookup_entries() + 1`; 0 at index 0.
  uint32_t lookup(uint32_t index) const { return tables_[lookup_at() + index]; }
  uint32_t lookup_entries() const { return lookup_entries_; }

 private:
  // Every number of the model fits 16 bits: the cumulative distribution stays within 2^15, a
  // symbol below 2048, and the counts add up to at most 2^15 plus one adapt interval. Half the
  // bytes keep more models in the cache, and the stores cannot alias the coder's 32-bit state.
  using Entry = uint16_t;

  // One block holds the num_symbols_ + 1 entries of the cumulative distribution, num_symbols_
  // counts, and the lookup_entries_ + 2 entries of the lookup table, if any.
  uint32_t counts_at() const { return num_symbols_ + 1; }
  uint32_t lookup_at() const { return 2 * num_symbols_ + 1; }

  void rebuild();

  std::vector<Entry> tables_;
  uint32_t count_total_ = 0;
  uint32_t adapt_interval_ = 0;
  uint32_t adapt_countdown_ = 0;
  uint32_t num_symbols_;
  uint32_t lookup_entries_ = 0;
  uint32_t lookup_shift_ = 0;
};

}  // namespace quorvel
