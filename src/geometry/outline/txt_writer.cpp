/*
 * Prints vertices and segments as text on one stream that open creates and close gives up, with
 * the writer's offsets added to the coordinates. A flag records whether vertices have come since
 * the last polyline ended, so that close can finish a polyline left open. open must succeed before
 * the first vertex, because the adding methods use the stream without testing it.
 */
#include "geometry/outline/txt_writer.h"

#include "platform/text.h"

namespace quorvel {

TXTwriter::~TXTwriter() {
  if (output_) close();
}

bool TXTwriter::open(const std::optional<std::string>& name) {
  output_ = open_text_output(name);
  if (!output_) {
    report("ERROR: cannot open file '%s'\n", name->c_str());
    return false;
  }
  polyline_count_ = 0;
  polyline_ended_ = true;
  return true;
}

bool TXTwriter::add_vertex(float x, float y, float z) {
  polyline_ended_ = false;
  if (ignore_z_) return output_->print("%.11g,%.11g\n", x + offset_x_, y + offset_y_);
  return output_->print("%.11g,%.11g,%.11g\n", x + offset_x_, y + offset_y_, z + offset_z_);
}

bool TXTwriter::add_segment(float x1, float y1, float z1, float x2, float y2, float z2) {
  if (ignore_z_) {
    return output_->print("%.11g,%.11g,%.11g,%.11g\n", x1 + offset_x_, y1 + offset_y_,
                          x2 + offset_x_, y2 + offset_y_);
  }
  return output_->print("%.11g,%.11g,%.11g,%.11g,%.11g,%.11g\n", x1 + offset_x_, y1 + offset_y_,
                        z1 + offset_z_, x2 + offset_x_, y2 + offset_y_, z2 + offset_z_);
}

bool TXTwriter::end_polyline() {
  polyline_ended_ = true;
  ++polyline_count_;
  return output_->write_text("#\n");
}

bool TXTwriter::close() {
  // A second call finds no stream and counts as success.
  if (!output_) return true;
  if (!polyline_ended_) end_polyline();
  const bool written = output_->close();
  output_.reset();
  return written;
}

}  // namespace quorvel
