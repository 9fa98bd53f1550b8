#include "measure/nearest_selector.h"

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <utility>

namespace quorvel {
namespace {

// No point in the box lies nearer to the sample than this key.
uint64_t nearest_possible(const RawPoint& sample, const RawBox& box) {
  std::array<int64_t, 3> outside{};
  for (size_t axis = 0; axis < 2; ++axis) {
    outside[axis] = std::max(
        {int64_t{box.min[axis]} - sample[axis], int64_t{sample[axis]} - box.max[axis], int64_t{0}});
  }
  return squared_distance(outside);
}

}  // namespace

void NearestSelector::select(const RawPoint& sample, const NeighborBlock& block, size_t needed,
                             std::vector<NeighborEntry>& nearest) {
  needed = std::min(needed, block.points.size());
  nearest.clear();
  if (select_by_key(sample, block, needed)) {
    for (const Candidate& candidate : std::span(candidates_).first(needed)) {
      nearest.push_back(entry_of(sample, block.points[candidate.index]));
    }
    return;
  }
  all_.clear();
  for (const RawPoint& point : block.points) all_.push_back(entry_of(sample, point));
  sort_neighbors(all_, needed);
  nearest.assign(all_.begin(), all_.begin() + static_cast<ptrdiff_t>(needed));
}

bool NearestSelector::select_by_key(const RawPoint& sample, const NeighborBlock& block,
                                    size_t needed) {
  if (needed == 0) return true;
  while (!gather_candidates(sample, block, needed)) {
    bound_ = bound_ > UINT64_MAX / 2 ? UINT64_MAX : 2 * bound_ + 1;
  }
  const std::span<Candidate> found(candidates_.data(), candidate_count_);
  sort_by_key(found);
  const std::span<Candidate> nearest = found.first(needed);
  widen_bound(nearest.back().key);
  const bool tie_left_out = found.size() > needed && found[needed].key == nearest.back().key;
  return !tie_left_out && std::ranges::adjacent_find(nearest, std::ranges::equal_to{},
                                                     &Candidate::key) == nearest.end();
}

bool NearestSelector::gather_candidates(const RawPoint& sample, const NeighborBlock& block,
                                        size_t needed) {
  candidates_.resize(block.points.size());
  size_t found = 0, begin = 0;
  for (const NeighborBlock::Part& cell : block.cells) {
    if (nearest_possible(sample, cell.box) <= bound_) {
      // Whether a key passes is hard to predict, so the candidate is written either way and
      // kept or not by the count alone.
      for (size_t i = begin; i < cell.end; ++i) {
        const uint64_t key = entry_of(sample, block.points[i]).key;
        candidates_[found] = {key, static_cast<uint32_t>(i)};
        found += static_cast<size_t>(key <= bound_);
      }
    }
    begin = cell.end;
  }
  candidate_count_ = found;
  return found >= needed;
}

// A byte of the keys at a time, the lowest first, which compares nothing: the comparisons of a
// sort mispredict about every other time, and cost more than the passes.
void NearestSelector::sort_by_key(std::span<Candidate> candidates) {
  constexpr uint32_t kDigitBits = 8, kDigits = 1U << kDigitBits;
  uint64_t bits_used = 0;
  for (const Candidate& candidate : candidates) bits_used |= candidate.key;
  sorted_.resize(candidates.size());
  std::span<Candidate> from = candidates, to = sorted_;
  for (uint32_t shift = 0; shift < 64 && bits_used >> shift != 0; shift += kDigitBits) {
    const auto digit = [&](const Candidate& candidate) {
      return static_cast<size_t>(candidate.key >> shift & (kDigits - 1));
    };
    std::array<uint32_t, kDigits> place{};
    for (const Candidate& candidate : from) ++place[digit(candidate)];
    uint32_t before = 0;
    for (uint32_t& count : place) before += std::exchange(count, before);
    for (const Candidate& candidate : from) to[place[digit(candidate)]++] = candidate;
    std::swap(from, to);
  }
  if (from.data() != candidates.data()) std::ranges::copy(from, candidates.begin());
}

// A quarter more keeps one pass enough for nearly every sample of a similar density; a pass that
// finds too few doubles the bound.
void NearestSelector::widen_bound(uint64_t largest_needed) {
  bound_ =
      largest_needed > UINT64_MAX / 5 * 4 ? UINT64_MAX : largest_needed + largest_needed / 4 + 1;
}

}  // namespace quorvel
