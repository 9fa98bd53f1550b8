/*
 * Turns symbol counts into the scaled distribution and, for large decoding models, the search
 * table. The constructor only sizes the arrays, reset fills them, and rebuild renews them from the
 * counts, so both sides agree only while they count the same symbols.
 */
#include "lib/codec/symbol_model.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace quorvel {
namespace {

constexpr uint32_t kMostCounted = 1U << SymbolModel::kLengthShift;
constexpr uint32_t kSymbolsWithoutLookup = 16;
constexpr uint32_t kFewestLookupBits = 3;

}  // namespace

SymbolModel::SymbolModel(uint32_t num_symbols, bool decoder_side) : num_symbols_(num_symbols) {
  assert(num_symbols >= 2 && num_symbols <= kMostSymbols);
  cumulative_.resize(num_symbols);
  counts_.resize(num_symbols);
  if (decoder_side && num_symbols > kSymbolsWithoutLookup) {
    // For 256 symbols this ends at 6 bits, which gives 64 entries and a shift of 9.
    uint32_t bits = kFewestLookupBits;
    while (num_symbols > (1U << (bits + 2))) ++bits;
    lookup_entries_ = 1U << bits;
    lookup_shift_ = kLengthShift - bits;
    lookup_.resize(lookup_entries_ + 2);
  }
}

void SymbolModel::reset() {
  count_total_ = 0;
  // Makes the total that rebuild adds equal to the sum of the ones filled in below.
  adapt_interval_ = num_symbols_;
  std::ranges::fill(counts_, 1U);
  rebuild();
  adapt_interval_ = adapt_countdown_ = (num_symbols_ + 6) >> 1;
}

void SymbolModel::rebuild() {
  count_total_ += adapt_interval_;
  if (count_total_ > kMostCounted) {
    // Rounding up keeps every count at 1 or more, so no symbol loses its share of the range.
    for (uint32_t& count : counts_) count = (count + 1) >> 1;
    count_total_ = std::accumulate(counts_.begin(), counts_.end(), 0U);
  }
  const uint32_t scale = 0x80000000U / count_total_;
  uint32_t sum = 0;
  uint32_t filled = 0;
  for (uint32_t k = 0; k < num_symbols_; ++k) {
    cumulative_[k] = (scale * sum) >> (31 - kLengthShift);
    sum += counts_[k];
    if (lookup_shift_ == 0) continue;
    for (const uint32_t reached = cumulative_[k] >> lookup_shift_; filled < reached;) {
      lookup_[++filled] = k - 1;
    }
  }
  if (lookup_shift_ != 0) {
    lookup_[0] = 0;
    while (filled <= lookup_entries_) lookup_[++filled] = num_symbols_ - 1;
  }
  adapt_interval_ = std::min((5 * adapt_interval_) >> 2, 8 * num_symbols_ + 48);
  adapt_countdown_ = adapt_interval_;
}

}  // namespace quorvel
