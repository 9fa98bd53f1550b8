#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/measure_options.h"
#include "measure/plane_fit.h"
#include "measure/raw_point.h"
#include "platform/file.h"
#include "point/scale_offset.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

// What the text of a result file holds besides the check points, by mode.
struct ResultLayout {
  std::vector<std::string> header_lines;  // Each ends in a line break.
  bool names_flightlines = false;  // A line begins with the point source IDs that it measures.
};

// "strip1: <name>", "strip2: <name>" and the columns.
ResultLayout swath_layout(const std::string& first_name, const std::string& second_name);
// "tile: <name>" and the columns, the two point source IDs first.
ResultLayout tile_layout(const std::string& tile_name);

// The flightlines that a check point of a tile measures: the sample's and the neighbours'.
struct FlightlinePair {
  uint16_t sample_id = 0;
  uint16_t neighbor_id = 0;
};

// The text file of a run's check points, when `-o` names one: the header lines of its layout, then
// a line for each check point, "x y z  Nx Ny Nz D L1 L2 L3 dVx dVy dVz distance neighbors" after
// the two point source IDs in a tile, each number as printf writes it. Closing it thins it to
// `-max_number` lines. The file takes its name only then, complete (see PendingFile): until then
// the name keeps what it held, and a run that ends before leaves it so. Without a file, every call
// writes nothing.
class ResultFile {
 public:
  // With its header lines written. Without a file after a warning when it cannot be opened: the
  // run goes on without it.
  static ResultFile open(const MeasureOptions& options, ResultLayout layout);

  ResultFile(ResultFile&&) = default;
  ResultFile& operator=(ResultFile&&) = default;

  bool is_open() const { return file_ != nullptr; }
  // Whether the name will hold the file only once it is closed: it is a regular file or none.
  bool is_pending() const { return file_ && pending_->is_pending(); }

  // `scaling` is that of the sample's raw coordinates.
  void write_check_point(const RawPoint& sample, const LASscaleOffset& scaling,
                         FlightlinePair flightlines, const Plane& plane, size_t neighbors);

  // Closes the file and thins it when it holds more check points than `-max_number`, keeping the
  // header lines, and gives it its name. False after an error message.
  bool close(uint32_t check_points);

 private:
  ResultFile(const MeasureOptions& options, ResultLayout layout);

  const MeasureOptions* options_;
  ResultLayout layout_;
  std::optional<PendingFile> pending_;
  std::unique_ptr<FileByteStreamOut> file_;  // Writes `pending_`.
  std::string line_;                         // Reused from line to line.
};

}  // namespace quorvel
