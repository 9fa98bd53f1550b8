/*
 * Reads a point file's index and tells a reader which points to visit for an area. The quadtree
 * comes first in the stream and the intervals after it; each cell that has intervals is then
 * marked in the quadtree. A query takes cells from the quadtree and has the intervals merge their
 * runs, which next_point walks in order. The place in that walk is a member that every query
 * resets, so one index serves one walk at a time.
 */
#include "index/spatial_index.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

std::string LASindex::file_name_for(const std::string& point_file_name) {
  std::string name = point_file_name;
  if (name.empty()) return name;
  if (contains(name, ".las") || contains(name, ".laz")) {
    name.back() = 'x';
  } else if (contains(name, ".LAS") || contains(name, ".LAZ")) {
    name.back() = 'X';
  } else {
    // Any other name loses its last three characters: "points.bin" gives "points.lax", and a name
    // of fewer than three becomes "lax".
    name.replace(name.size() - std::min<size_t>(3, name.size()), 3, "lax");
  }
  return name;
}

bool LASindex::read_for_file(const std::string& point_file_name) {
  const std::string name = file_name_for(point_file_name);
  const auto stream = FileByteStreamIn::open(name);
  if (!stream) return false;
  if (read(*stream)) return true;
  report("ERROR (LASindex): cannot read '%s'\n", name.c_str());
  return false;
}

bool LASindex::read(ByteStreamIn& stream) {
  spatial_.reset();
  interval_.reset();
  cells_ = 0;
  has_interval_ = false;
  try {
    const uint8_t* signature = stream.take(4);
    if (std::memcmp(signature, "LASX", 4) != 0) {
      report("ERROR (LASindex): wrong signature %4.4s instead of 'LASX'\n",
             reinterpret_cast<const char*>(signature));
      return false;
    }
  } catch (const EndOfData&) {
    report("ERROR (LASindex): reading signature\n");
    return false;
  }
  try {
    // The version is read past and not checked.
    stream.read_le<uint32_t>();
  } catch (const EndOfData&) {
    report("ERROR (LASindex): reading version\n");
    return false;
  }
  spatial_ = std::make_unique<LASquadtree>();
  if (!spatial_->read(stream)) {
    report("ERROR (LASindex): cannot read LASspatial (LASquadtree)\n");
    return false;
  }
  interval_ = std::make_unique<LASinterval>(kMergeThreshold);
  if (!interval_->read(stream)) {
    report("ERROR (LASindex): reading LASinterval\n");
    return false;
  }
  // A listed cell that has listed cells below it is subdivided and still reached, so that its own
  // points are read too.
  std::vector<int32_t> listed;
  for (const auto& entry : interval_->cells()) listed.push_back(entry.first);
  // The map has no fixed order; sorting makes the lowest bad cell the one reported. Marking gives
  // the same tree in any order.
  std::ranges::sort(listed);
  for (const int32_t cell : listed) {
    if (!spatial_->has_cell(cell)) {
      report("ERROR (LASindex): cell %d is not one of a quadtree of %u levels\n", cell,
             spatial_->levels());
      report("ERROR (LASindex): reading LASinterval\n");
      return false;
    }
    spatial_->mark_listed_cell(static_cast<uint32_t>(cell));
  }
  // Without cells the index holds no points: a leaf at the root keeps a query from listing every
  // empty cell of the deepest level, which a few bytes could make a billion.
  if (listed.empty()) spatial_->mark_listed_cell(0);
  return true;
}

// Without listed cells the tree has no leaves, and a query would collect every cell of its deepest
// level for nothing.
bool LASindex::query_rectangle(double min_x, double min_y, double max_x, double max_y) {
  if (!lists_cells()) return merge_cell_intervals({});
  return merge_cell_intervals(spatial_->query_rectangle(min_x, min_y, max_x, max_y));
}

bool LASindex::query_tile(float ll_x, float ll_y, float size) {
  if (!lists_cells()) return merge_cell_intervals({});
  return merge_cell_intervals(spatial_->query_tile(ll_x, ll_y, size));
}

bool LASindex::query_circle(double center_x, double center_y, double radius) {
  if (!lists_cells()) return merge_cell_intervals({});
  return merge_cell_intervals(spatial_->query_circle(center_x, center_y, radius));
}

// Drops the run under way and goes back before the first merged run, also when no cells are given.
// cells_ counts the cells that the area reaches, with or without points.
bool LASindex::merge_cell_intervals(const std::vector<uint32_t>& cells) {
  has_interval_ = false;
  next_run_ = 0;
  cells_ = static_cast<uint32_t>(cells.size());
  return interval_ && interval_->merge(cells);
}

std::optional<uint32_t> LASindex::last_point() const {
  std::optional<uint32_t> last;
  if (!interval_) return last;
  // Cell numbers do not follow point order, so the runs of every cell are searched.
  for (const auto& [cell, list] : interval_->cells()) {
    for (const LASpointInterval& run : list.runs) last = std::max(last.value_or(0), run.end);
  }
  return last;
}

// Relies on the caller reading one point per answer, since a run ends only when the index equals
// its end. With runs 10 to 12 and 20 to 20, calls with 0, 11, 12 and 13 answer 10, 11, 12 and 20,
// and the next finds no run.
std::optional<int64_t> LASindex::next_point(int64_t points_read) {
  int64_t next = points_read;
  if (!has_interval_) {
    if (!interval_ || next_run_ >= interval_->merged().size()) return std::nullopt;
    current_ = interval_->merged()[next_run_++];
    has_interval_ = true;
    next = current_.start;
  }
  if (current_.end == next) has_interval_ = false;
  return next;
}

}  // namespace quorvel
