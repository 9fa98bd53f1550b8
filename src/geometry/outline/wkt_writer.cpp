/*
 * Turns a run of vertices into one polygon and a pair of points into a line string, on a stream
 * that must be open first. One flag tells whether a polygon is under way; add_segment and close
 * use it to finish that polygon before they go on.
 */
#include "geometry/outline/wkt_writer.h"

#include "platform/text.h"

namespace quorvel {

WKTwriter::~WKTwriter() {
  if (output_) close();
}

bool WKTwriter::open(const std::optional<std::string>& name) {
  output_ = open_text_output(name);
  if (!output_) {
    report("ERROR: cannot open WKT file '%s'\n", name->c_str());
    return false;
  }
  polygon_ended_ = true;
  return true;
}

bool WKTwriter::add_vertex(float x, float y, float /*z*/) {
  // Each later vertex brings its own comma, so end_polyline has only the brackets to add.
  const char* format = polygon_ended_ ? "POLYGON((%.15g %.15g" : ", %.15g %.15g";
  polygon_ended_ = false;
  return output_->print(format, x + offset_x_, y + offset_y_);
}

bool WKTwriter::add_segment(float x1, float y1, float /*z1*/, float x2, float y2, float /*z2*/) {
  if (!polygon_ended_) end_polyline();
  return output_->print("LINESTRING(%.15g %.15g, %.15g %.15g)", x1 + offset_x_, y1 + offset_y_,
                        x2 + offset_x_, y2 + offset_y_);
}

bool WKTwriter::end_polyline() {
  polygon_ended_ = true;
  return output_->write_text("))\n");
}

bool WKTwriter::close() {
  if (!output_) return true;
  if (!polygon_ended_) end_polyline();
  const bool written = output_->close();
  output_.reset();
  return written;
}

}  // namespace quorvel
