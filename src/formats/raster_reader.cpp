/*
 * Turns raster cells into points, leaving all that depends on the format to the derived reader's
 * start_cells, next_value and centre. count_cells has to run before read_next_point: it sets the
 * point count, fills the header and puts the input, line_ and cell_ back at the first cell.
 * truncated_ carries the news of a short input from the first pass to the second.
 */
#include "formats/raster_reader.h"

#include <cinttypes>

namespace quorvel {

bool RasterReader::count_cells(const char* kind) {
  if (!start_cells()) return false;
  int64_t count = 0;
  double min_z = kUnsetBound, max_z = -kUnsetBound;
  truncated_ = false;
  // Else a header with no cells per line but a huge number of lines would spin through empty
  // lines.
  if (walk_.cells_per_line <= 0) walk_.lines = 0;  // No cells, however many lines.
  for (line_ = 0; line_ < walk_.lines && !truncated_; ++line_) {
    for (cell_ = 0; cell_ < walk_.cells_per_line; ++cell_) {
      const std::optional<float> value = next_value();
      if (!value) {
        warn_of_end(count);
        truncated_ = true;
        break;
      }
      if (!is_value(*value)) continue;
      ++count;
      min_z = std::min(min_z, double{*value});
      max_z = std::max(max_z, double{*value});
    }
  }
  // Asks for one value more to learn whether the data go on; start_cells below undoes that step.
  if (!truncated_ && next_value()) warn_of_values_beyond();
  // The cells have no returns: the counts by return stay 0.
  set_point_count(count, false);
  if (count > 0) {
    header.min_z = min_z;
    header.max_z = max_z;
    choose_scale_and_offset();
    quantize_bounding_box();
  } else {
    report("WARNING: %s raster contains only no data values\n", kind);
    header.min_z = header.max_z = 0;
  }
  line_ = cell_ = 0;
  points_read = 0;
  return start_cells();
}

bool RasterReader::read_next_point() {
  // A short input still delivers the points that were counted, then fails instead of ending
  // normally.
  if (points_read >= point_count) return truncated_ ? fail() : false;
  while (true) {
    if (cell_ == walk_.cells_per_line) {
      cell_ = 0;
      ++line_;
    }
    const std::optional<float> value = next_value();
    if (!value) {
      warn_of_end(points_read);
      // The data ended sooner than in the counting pass, so the count drops to what was delivered.
      point_count = points_read;
      return fail();
    }
    const int64_t cell = cell_++;
    if (is_value(*value)) {
      const auto [x, y] = centre(line_, cell);
      point.zero();
      if (!quantize_point({x, y, *value})) return false;
      ++points_read;
      return true;
    }
    if (points_read >= point_count) return truncated_ ? fail() : false;
  }
}

void RasterReader::warn_of_values_beyond() const {
  const auto lines = static_cast<int>(walk_.lines);
  const auto cells = static_cast<int>(walk_.cells_per_line);
  report("WARNING: values follow after %d rows and %d cols. ignoring them\n",
         walk_.lines_are_rows ? lines : cells, walk_.lines_are_rows ? cells : lines);
}

// With line_ 3, cell_ 5 and lines that are columns, the message says row 5 and column 3.
void RasterReader::warn_of_end(int64_t points) const {
  const auto line = static_cast<int>(line_), lines = static_cast<int>(walk_.lines);
  const auto cell = static_cast<int>(cell_), cells = static_cast<int>(walk_.cells_per_line);
  const bool rows_first = walk_.lines_are_rows;
  report("WARNING: end-of-file after %d of %d rows and %d of %d cols. read %" PRId64 " points\n",
         rows_first ? line : cell, rows_first ? lines : cells, rows_first ? cell : line,
         rows_first ? cells : lines, points);
}

}  // namespace quorvel
