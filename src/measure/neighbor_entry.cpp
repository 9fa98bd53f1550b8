#include "measure/neighbor_entry.h"

#include <algorithm>
#include <utility>

namespace quorvel {

void sort_neighbors(std::span<NeighborEntry> entries, size_t needed) {
  ptrdiff_t first = 0;
  const ptrdiff_t last = std::ssize(entries) - 1;
  // Parts that begin at or beyond this place are only permuted among themselves, so they are left.
  const auto end = static_cast<ptrdiff_t>(std::min(needed, entries.size()));
  const auto key = [&](ptrdiff_t i) { return entries[static_cast<size_t>(i)].key; };
  while (first < last && first < end) {
    const uint64_t pivot = key(first + (last - first) / 2);
    ptrdiff_t i = first, j = last;
    while (true) {
      while (key(i) < pivot) ++i;
      while (pivot < key(j)) --j;
      if (i < j) std::swap(entries[static_cast<size_t>(i)], entries[static_cast<size_t>(j)]);
      if (j - 1 < i + 1) break;
      ++i;
      --j;
    }
    const ptrdiff_t left_end = i == j + 1 ? j : j - 1;
    const ptrdiff_t right_start = i == j + 1 ? i : i + 1;
    if (left_end > first) {
      sort_neighbors(
          entries.subspan(static_cast<size_t>(first), static_cast<size_t>(left_end - first + 1)),
          static_cast<size_t>(end - first));
    }
    first = right_start;
  }
}

}  // namespace quorvel
