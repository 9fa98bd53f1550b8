/*
 * Writes a run's check points as lines of text and gives the file its name at the end. Opening
 * creates a pending file and writes the header, each check point adds one line, and closing
 * publishes the result whole or hands it to the thinning. The stream pointer carries the state:
 * while it is null, writing does nothing and closing succeeds.
 */
#include "measure/result_file.h"

#include "measure/number_text.h"
#include "measure/result_thinning.h"
#include "platform/text.h"

namespace quorvel {

// The column names here and in tile_layout follow the order in which write_check_point appends the
// values, so the three have to change together.
ResultLayout swath_layout(const std::string& first_name, const std::string& second_name) {
  return {.header_lines = {format_text("strip1: %s\n", first_name.c_str()),
                           format_text("strip2: %s\n", second_name.c_str()),
                           "x, y, z, Nx, Ny, Nz, D, L1, L2, L3, dVx, dVy, dVz, distance, "
                           "num_neighbors\n"},
          .names_flightlines = false};
}

ResultLayout tile_layout(const std::string& tile_name) {
  return {.header_lines = {format_text("tile: %s\n", tile_name.c_str()),
                           "ps1, ps2, x, y, z, Nx, Ny, Nz, D, L1, L2, L3, dVx, dVy, dVz, distance, "
                           "num_neighbors\n"},
          .names_flightlines = true};
}

// Keeps a pointer to the options, not a copy, so they must outlive the result file. A reference
// member would rule out the move assignment.
ResultFile::ResultFile(const MeasureOptions& options, ResultLayout layout)
    : options_(&options), layout_(std::move(layout)) {}

ResultFile ResultFile::open(const MeasureOptions& options, ResultLayout layout) {
  ResultFile result(options, std::move(layout));
  if (!options.result_file_name) return result;
  result.pending_ = PendingFile::create(*options.result_file_name);
  if (!result.pending_) {
    report("WARNING: cannot open output file '%s'.\n", options.result_file_name->c_str());
    return result;
  }
  // The stream writes through the pending file's handle, while the pending file itself stays
  // behind to be published or thinned in close.
  result.file_ = std::make_unique<FileByteStreamOut>(result.pending_->handle());
  for (const std::string& line : result.layout_.header_lines) result.file_->write_text(line);
  return result;
}

void ResultFile::write_check_point(const RawPoint& sample, const LASscaleOffset& scaling,
                                   FlightlinePair flightlines, const Plane& plane,
                                   size_t neighbors) {
  if (!file_) return;
  line_.clear();
  if (layout_.names_flightlines) {
    append_count(line_, flightlines.sample_id);
    line_ += ' ';
    append_count(line_, flightlines.neighbor_id);
    line_ += ' ';
  }
  // "%.2f %.2f %.2f ", then each number as " %g" and then " %.4f", of the float widened to double
  // as printf would, then " %u".
  for (const Axis axis : kAxes) {
    append_fixed(line_, scaling.to_world(axis, sample[axis]), 2);
    line_ += ' ';
  }
  // These values put their space in front, while x, y and z put it behind, so two spaces separate
  // z from Nx: "1.00 2.00 3.00  0 0 1".
  for (const float value : {plane.normal[0], plane.normal[1], plane.normal[2], plane.d,
                            plane.values[0], plane.values[1], plane.values[2]}) {
    line_ += ' ';
    append_general(line_, value);
  }
  for (const float value : {plane.offset[0], plane.offset[1], plane.offset[2], plane.distance}) {
    line_ += ' ';
    append_fixed(line_, value, 4);
  }
  line_ += ' ';
  append_count(line_, neighbors);
  line_ += '\n';
  file_->write_text(line_);
}

// The count must be the number of lines written, since the thinning spaces its kept lines by it. A
// second call finds no stream and returns true without doing anything.
bool ResultFile::close(uint32_t check_points) {
  if (!file_) return true;
  // Closing comes first so that every line is in the file before it is published or read again. If
  // it fails, nothing is published.
  const bool written = file_->close();
  file_.reset();
  if (!written) return false;
  const std::string& name = *options_->result_file_name;
  const uint32_t keep = options_->max_number;
  // Past this line keep is at least 1 and below check_points, which the division in the thinning
  // relies on. Of 10 check points, a maximum of 3 thins, while 0 or 10 publishes the file whole.
  if (keep == 0 || keep >= check_points) return publish_result(*pending_, name);
  std::string header;
  for (const std::string& line : layout_.header_lines) header += line;
  return thin_result(*pending_, name, keep, check_points, header, options_->verbose);
}

}  // namespace quorvel
