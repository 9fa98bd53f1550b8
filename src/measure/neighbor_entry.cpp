#include "measure/neighbor_entry.h"

#include <algorithm>
#include <utility>

namespace quorvel {

namespace {

// Sorts entries[first..last] as far as a call for the whole would, with `end` counted from 0.
void sort_part(std::span<NeighborEntry> entries, ptrdiff_t first, ptrdiff_t last, ptrdiff_t end) {
  sort_neighbors(entries.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1)),
                 static_cast<size_t>(end - first));
}

}  // namespace

void sort_neighbors(std::span<NeighborEntry> entries, size_t needed) {
  ptrdiff_t first = 0;
  ptrdiff_t last = std::ssize(entries) - 1;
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
    // The smaller part is sorted by a call and the larger one by the loop, which bounds the depth
    // of calls by the logarithm of the count whatever the pivots. Parts are sorted independently,
    // so the order of the two does not change the result.
    if (left_end - first <= last - right_start) {
      if (left_end > first) sort_part(entries, first, left_end, end);
      first = right_start;
    } else {
      if (right_start < last && right_start < end) sort_part(entries, right_start, last, end);
      last = left_end;
    }
  }
}

}  // namespace quorvel
