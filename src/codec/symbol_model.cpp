#include "codec/symbol_model.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <numeric>
#include <span>

namespace quorvel {
namespace {

constexpr uint32_t kMostCounted = 1U << SymbolModel::kLengthShift;
// Two symbols take one comparison, cheaper than the division that the table needs.
constexpr uint32_t kSymbolsWithoutLookup = 2;
// The lookup table has four to eight entries for each symbol, so that most entries lead to one
// symbol and the decoder seldom searches further. It is filled anew at every rebuild, which sets
// a limit; so does the decoder's quotient, which reaches 2^15 + 63: a shift of at least 6 keeps
// its entry inside the table.
constexpr uint32_t kExtraLookupBits = 2;
constexpr uint32_t kMostLookupBits = 9;

constexpr uint32_t longest_adapt_interval(uint32_t num_symbols) { return 8 * num_symbols + 48; }
static_assert(kMostCounted + longest_adapt_interval(SymbolModel::kMostSymbols) <= UINT16_MAX);

}  // namespace

SymbolModel::SymbolModel(uint32_t num_symbols, bool decoder_side) : num_symbols_(num_symbols) {
  assert(num_symbols >= 2 && num_symbols <= kMostSymbols);
  if (decoder_side && num_symbols > kSymbolsWithoutLookup) {
    const uint32_t bits = std::min(
        static_cast<uint32_t>(std::bit_width(num_symbols - 1)) + kExtraLookupBits, kMostLookupBits);
    lookup_entries_ = 1U << bits;
    lookup_shift_ = kLengthShift - bits;
  }
  tables_.assign(lookup_at() + (lookup_shift_ != 0 ? lookup_entries_ + 2 : 0), 0);
  tables_[num_symbols] = kMostCounted;
}

void SymbolModel::reset() {
  count_total_ = 0;
  adapt_interval_ = num_symbols_;
  std::ranges::fill(std::span(tables_).subspan(counts_at(), num_symbols_), Entry{1});
  rebuild();
  adapt_interval_ = adapt_countdown_ = (num_symbols_ + 6) >> 1;
}

void SymbolModel::rebuild() {
  Entry* const cumulative = tables_.data();
  const std::span<Entry> counts(tables_.data() + counts_at(), num_symbols_);
  count_total_ += adapt_interval_;
  if (count_total_ > kMostCounted) {
    for (Entry& count : counts) count = static_cast<Entry>((count + 1U) >> 1);
    count_total_ = std::accumulate(counts.begin(), counts.end(), 0U);
  }
  const uint32_t scale = 0x80000000U / count_total_;
  uint32_t sum = 0;
  for (uint32_t k = 0; k < num_symbols_; ++k) {
    cumulative[k] = static_cast<Entry>((scale * sum) >> (31 - kLengthShift));
    sum += counts[k];
  }
  if (lookup_shift_ != 0) {
    // Entry j holds the last symbol whose cumulative count lies below j << lookup_shift_: one
    // less than the number of symbols in the parts of the range below j. They are counted
    // without a branch, where filling the entries symbol by symbol mispredicts on every run.
    Entry* const lookup = tables_.data() + lookup_at();
    std::fill_n(lookup, lookup_entries_ + 2, Entry{0});
    for (uint32_t k = 0; k < num_symbols_; ++k) ++lookup[(cumulative[k] >> lookup_shift_) + 1];
    uint32_t below = 0;
    for (uint32_t j = 1; j < lookup_entries_ + 2; ++j) {
      below += lookup[j];
      lookup[j] = static_cast<Entry>(below - 1);
    }
  }
  adapt_interval_ = std::min((5 * adapt_interval_) >> 2, longest_adapt_interval(num_symbols_));
  adapt_countdown_ = adapt_interval_;
}

}  // namespace quorvel
