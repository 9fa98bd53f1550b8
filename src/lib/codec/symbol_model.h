#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

// The adaptive distribution of 2 to 2048 symbols, as the range coder uses it: a cumulative
// distribution scaled to 2^15, rebuilt after a growing number of symbols. A model of the decoding
// side with more than 16 symbols keeps a table that narrows the search for a symbol.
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
    ++counts_[symbol];
    if (--adapt_countdown_ == 0) rebuild();
  }

  uint32_t num_symbols() const { return num_symbols_; }
  uint32_t highest_symbol() const { return num_symbols_ - 1; }
  uint32_t cumulative(uint32_t symbol) const { return cumulative_[symbol]; }
  bool has_lookup() const { return lookup_shift_ != 0; }
  uint32_t lookup_shift() const { return lookup_shift_; }
  uint32_t lookup(uint32_t index) const { return lookup_[index]; }
  uint32_t lookup_entries() const { return lookup_entries_; }

 private:
  void rebuild();

  std::vector<uint32_t> cumulative_;
  std::vector<uint32_t> counts_;
  std::vector<uint32_t> lookup_;  // lookup_entries_ + 2 entries, or none.
  uint32_t count_total_ = 0;
  uint32_t adapt_interval_ = 0;
  uint32_t adapt_countdown_ = 0;
  uint32_t num_symbols_;
  uint32_t lookup_entries_ = 0;
  uint32_t lookup_shift_ = 0;
};

}  // namespace quorvel
