#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "index/cell_intervals.h"
#include "index/quadtree.h"
#include "stream/byte_stream_in.h"

namespace quorvel {

// The spatial index of one point file, from a file beside it or from a record inside it: turns an
// area into ascending runs of point indices and tells the reader where to go for its next point.
// This system reads indices; it never writes them.
class LASindex {
 public:
  // Runs of the same query closer than this many points are read as one.
  static constexpr int64_t kMergeThreshold = 1000;

  // The name of the index that belongs beside a point file.
  static std::string file_name_for(const std::string& point_file_name);

  // Reads the index beside the point file. False, silently, when there is none, and after an error
  // message when it cannot be read.
  bool read_for_file(const std::string& point_file_name);
  // Reads the blocks that begin with "LASX". False after an error message.
  bool read(ByteStreamIn& stream);

  // Each replaces the last query. True when the area reaches cells with points.
  bool query_rectangle(double min_x, double min_y, double max_x, double max_y);
  bool query_tile(float ll_x, float ll_y, float size);
  bool query_circle(double center_x, double center_y, double radius);

  // The index of the point to read next, given the index of the one the reader would read next:
  // the same while a run is under way, the start of the next run after it; nothing when no run is
  // left. The reader must be sought there when it differs.
  std::optional<int64_t> next_point(int64_t points_read);

  // The last point that a run of any cell reaches; nothing without runs.
  std::optional<uint32_t> last_point() const;

  // Of the last query: the points that its cells hold, those that its runs cover, and its cells.
  uint32_t full() const { return interval_ ? interval_->full() : 0; }
  uint64_t total() const { return interval_ ? interval_->total() : 0; }
  uint32_t cells() const { return cells_; }
  const LASquadtree* spatial() const { return spatial_.get(); }
  const LASinterval* interval() const { return interval_.get(); }

 private:
  bool lists_cells() const { return spatial_ && interval_ && !interval_->cells().empty(); }
  bool merge_cell_intervals(const std::vector<uint32_t>& cells);

  std::unique_ptr<LASquadtree> spatial_;
  std::unique_ptr<LASinterval> interval_;
  uint32_t cells_ = 0;
  size_t next_run_ = 0;  // Of the merged runs.
  bool has_interval_ = false;
  LASpointInterval current_;
};

}  // namespace quorvel
