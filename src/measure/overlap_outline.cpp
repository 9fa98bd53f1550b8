/*
 * Writes the outline of the overlap cells as one closed-off polyline for each boundary ring, and
 * tells the caller whether the run may go on. A raster without edge cells and an output that
 * cannot be opened both return true with no polygon written; a refused raster or a failed write
 * returns false.
 */
#include "measure/overlap_outline.h"

#include "geometry/outline/line_output_opener.h"
#include "geometry/raster/raster_boundary.h"
#include "platform/text.h"

namespace quorvel {

bool write_overlap_outline(const std::string& name, LASraster& cells, const MeasureOptions& options,
                           Stopwatch& stopwatch) {
  LASrasterBoundary boundary;
  if (!boundary.set_raster(cells)) return false;
  if (!boundary.collect_edge_cells()) return true;
  LINEoutputOpener opener;
  opener.set_file_name(name);
  const std::unique_ptr<LINEwriter> writer = opener.open(false);
  if (!writer) {
    report("WARNING: cannot open linewriter for '%s'.\n", name.c_str());
    return true;
  }
  writer->set_ignore_z(true);
  writer->set_offset(boundary.origin_x(), boundary.origin_y(), 0.0);
  if (options.verbose) report("outputting overlap polygon(s) ... \n");
  const float step = boundary.cell_size();
  int polygons = 0;
  bool written = true;
  for (auto ring = boundary.trace_next_ring(); !ring.empty(); ring = boundary.trace_next_ring()) {
    for (const BoundaryVertex& vertex : ring) {
      // `&=` still evaluates its right side after a failure, so the rings are traced to the end
      // and the writer is closed either way.
      written &= writer->add_vertex(step * vertex.x, step * vertex.y, 0);
    }
    written &= writer->end_polyline();
    ++polygons;
  }
  written &= writer->close();
  if (!written) {
    report("ERROR: cannot write the overlap outline to '%s'\n", name.c_str());
    return false;
  }
  if (options.verbose) {
    report("took %g sec. overlap described by %d polygon%s.\n", stopwatch.lap(), polygons,
           polygons > 1 ? "s" : "");
  }
  return true;
}

}  // namespace quorvel
