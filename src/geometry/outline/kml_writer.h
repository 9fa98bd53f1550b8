#pragma once

#include <memory>
#include <optional>
#include <string>

#include "geometry/outline/line_writer.h"

namespace quorvel {

// Writes polylines as KML line strings, all in one shared placemark or one placemark each. The
// coordinates are written as they are, plus the offsets; nothing turns them into longitude and
// latitude. `ignore_z` has no effect.
class KMLwriter final : public LINEwriter {
 public:
  ~KMLwriter() override;

  // No name: the standard output. False, after a message, when the file cannot be created.
  bool open(const std::optional<std::string>& name, bool placemark_per_polyline);
  // Without clamping, every line string carries an absolute altitude mode.
  void set_clamp_to_ground(bool clamp) { clamp_to_ground_ = clamp; }
  void set_z_offset(float z_offset) { z_offset_ = z_offset; }

  bool add_vertex(float x, float y, float z) override;
  // A complete line string, in its own placemark when there is one for each polyline.
  bool add_segment(float x1, float y1, float z1, float x2, float y2, float z2) override;
  bool end_polyline() override;
  bool close() override;

 private:
  void write_header_once();
  void open_placemark();
  void close_placemark();
  void begin_line_string();
  void end_line_string();
  void write_coordinates(float x, float y, float z);

  std::unique_ptr<ByteStreamOut> output_;
  bool placemark_per_polyline_ = false;
  bool polyline_pending_ = true;
  bool header_pending_ = true;
  bool shared_placemark_open_ = false;
  bool clamp_to_ground_ = true;
  float z_offset_ = 0;
};

}  // namespace quorvel
