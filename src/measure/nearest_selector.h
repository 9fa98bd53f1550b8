#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "measure/neighbor_block.h"
#include "measure/neighbor_entry.h"

namespace quorvel {

// Picks the points nearest to a sample: the first places that `sort_neighbors` gives their
// entries, the same entries in the same order, found without sorting them all.
//
// Where no two of the picked keys are equal, and the last one picked differs from the first one
// left out, ascending order leaves no choice, so any way of finding the smallest keys finds these.
// Only the keys up to a bound are then ordered, and cells whose box lies beyond it are passed
// over. The bound is the one that the sample before needed, widened a little, as samples come in
// passes over neighbouring cells of similar density. Where keys tie, their order is what the
// partitioning steps of `sort_neighbors` make of them, so it sorts them all.
class NearestSelector {
 public:
  // Replaces `nearest` by the entries of the `needed` points of the block nearest to `sample`,
  // all of them when there are no more.
  void select(const RawPoint& sample, const NeighborBlock& block, size_t needed,
              std::vector<NeighborEntry>& nearest);

 private:
  struct Candidate {
    uint64_t key;
    uint32_t index;  // Into the block's points.
  };

  // The first `needed` candidates become the nearest, ascending. False when two of the keys that
  // decide are equal: their order is then not that of their values.
  bool select_by_key(const RawPoint& sample, const NeighborBlock& block, size_t needed);
  // Puts every point of the block as far as it would be; true when that reaches `needed`.
  bool gather_candidates(const RawPoint& sample, const NeighborBlock& block, size_t needed);
  // Ascending by key, keeping the order of equal keys.
  void sort_by_key(std::span<Candidate> candidates);
  // The bound for the next sample, from the largest key needed now.
  void widen_bound(uint64_t largest_needed);

  std::vector<Candidate> candidates_;
  size_t candidate_count_ = 0;
  std::vector<Candidate> sorted_;  // Room for the passes of a sort.
  std::vector<NeighborEntry> all_;
  uint64_t bound_ = UINT64_MAX;  // Keys up to it are candidates.
};

}  // namespace quorvel
