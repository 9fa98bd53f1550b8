/*
 * Loads the runs of point numbers that belong to each cell of a spatial index, and unites the runs
 * of chosen cells into one list. Reading fills `cells_` from a little-endian stream, then sorts,
 * joins and counts the runs of each cell. Merging relies on those prepared lists and leaves its
 * answer in `merged_`, which each call replaces.
 */
#include "index/cell_intervals.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/text.h"

namespace quorvel {
namespace {

// At the end of the data it reports the field by name and leaves `value` as it was.
template <class T>
bool read_value(ByteStreamIn& stream, T& value, const std::string& field) {
  try {
    value = stream.read_le<T>();
    return true;
  } catch (const EndOfData&) {
    report("ERROR (LASinterval): reading %s\n", field.c_str());
    return false;
  }
}

// Sorts the runs by start and joins those that share a point, so that no point of the cell is
// delivered twice and the reader only ever seeks forward. Runs that merely touch stay apart: an
// index that lists its runs so is read exactly as it stands.
void join_overlapping_runs(std::vector<LASpointInterval>& runs) {
  // Both ends are inclusive: 0-5, 3-9 and 10-12 become 0-9 and 10-12. `kept` never passes `r`, so
  // the work is done in place.
  std::ranges::sort(runs, {}, &LASpointInterval::start);
  size_t kept = 0;
  for (size_t r = 1; r < runs.size(); ++r) {
    if (runs[r].start <= runs[kept].end) {
      runs[kept].end = std::max(runs[kept].end, runs[r].end);
    } else {
      runs[++kept] = runs[r];
    }
  }
  if (!runs.empty()) runs.resize(kept + 1);
}

// Counts right only for runs that do not overlap. Widening first lets a run from 0 to 4294967295
// count as 2^32 points instead of 0.
uint64_t covered_points(const std::vector<LASpointInterval>& runs) {
  uint64_t total = 0;
  for (const LASpointInterval& run : runs) total += uint64_t{run.end} - run.start + 1;
  return total;
}

}  // namespace

bool LASinterval::read(ByteStreamIn& stream) {
  try {
    const uint8_t* signature = stream.take(4);
    if (std::memcmp(signature, "LASV", 4) != 0) {
      report("ERROR (LASinterval): wrong signature %4.4s instead of 'LASV'\n",
             reinterpret_cast<const char*>(signature));
      return false;
    }
  } catch (const EndOfData&) {
    report("ERROR (LASinterval): reading signature\n");
    return false;
  }
  uint32_t version = 0, number_of_cells = 0;
  if (!read_value(stream, version, "version") ||
      !read_value(stream, number_of_cells, "number of cells")) {
    return false;
  }
  for (uint32_t c = 0; c < number_of_cells; ++c) {
    int32_t cell_index = 0;
    uint32_t number_of_runs = 0, full = 0;
    if (!read_value(stream, cell_index, "cell index") ||
        !read_value(stream, number_of_runs, "number of intervals in cell") ||
        !read_value(stream, full, "number of points in cell")) {
      return false;
    }
    // A cell listed twice holds the points of both lists.
    LAScellIntervalList& list = cells_[cell_index];
    list.full += full;
    // The runs grow as they arrive, so a count beyond the data allocates nothing.
    for (uint32_t r = 0; r < number_of_runs; ++r) {
      LASpointInterval run;
      if (!read_value(stream, run.start, "start 0 of interval") ||
          !read_value(stream, run.end, "end 0 of interval")) {
        return false;
      }
      // A reversed run would make the unsigned count in `covered_points` wrap; equal ends are a
      // run of one point.
      if (run.end < run.start) {
        report("ERROR (LASinterval): interval %u of cell %d ends at %u before its start %u\n", r,
               cell_index, run.end, run.start);
        return false;
      }
      list.runs.push_back(run);
    }
  }
  // Waits until all cells are in, since a later entry may add runs to an earlier cell. A failed
  // read therefore leaves lists that are neither joined nor counted.
  for (auto& [cell, list] : cells_) {
    join_overlapping_runs(list.runs);
    list.total = covered_points(list.runs);
  }
  return true;
}

bool LASinterval::merge(std::span<const uint32_t> cells) {
  std::vector<const LAScellIntervalList*> chosen;
  std::unordered_set<const LAScellIntervalList*> seen;
  for (const uint32_t cell : cells) {
    const auto found = cells_.find(static_cast<int32_t>(cell));
    // A cell asked for twice must count once, or its `full` would be added twice.
    if (found != cells_.end() && seen.insert(&found->second).second) {
      chosen.push_back(&found->second);
    }
  }
  merged_ = {};
  if (chosen.empty()) return false;
  // A single cell is copied as it stands, so `threshold_` closes no gaps in it.
  if (chosen.size() == 1) {
    merged_ = *chosen.front();
    return !merged_.runs.empty();
  }
  std::vector<LASpointInterval> runs;
  for (const LAScellIntervalList* list : chosen) {
    merged_.full += list->full;
    runs.insert(runs.end(), list->runs.begin(), list->runs.end());
  }
  std::ranges::sort(runs, {}, &LASpointInterval::start);
  for (const LASpointInterval& run : runs) {
    // With a threshold of 10, runs 0-5 and 15-20 become 0-20 and the total is 21, gap included.
    // Overlapping runs give a negative distance, hence the signed 64-bit subtraction.
    if (merged_.runs.empty() ||
        int64_t{run.start} - int64_t{merged_.runs.back().end} > threshold_) {
      merged_.runs.push_back(run);
      merged_.total += uint64_t{run.end} - run.start + 1;
    } else if (run.end > merged_.runs.back().end) {
      merged_.total += run.end - merged_.runs.back().end;
      merged_.runs.back().end = run.end;
    }
  }
  return !merged_.runs.empty();
}

}  // namespace quorvel
