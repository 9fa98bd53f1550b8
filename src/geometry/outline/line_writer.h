#pragma once

#include <memory>
#include <optional>
#include <string>

#include "stream/byte_stream_out.h"

namespace quorvel {

// Writes outlines: vertices grouped into polylines, one format for each subclass. Every
// coordinate written is the F32 value plus its F64 offset, added in double precision, so large
// offsets cost the vertices none of their fraction. Call `close` when done; a writer destroyed
// while open closes itself.
class LINEwriter {
 public:
  LINEwriter() = default;
  LINEwriter(const LINEwriter&) = delete;
  LINEwriter& operator=(const LINEwriter&) = delete;
  virtual ~LINEwriter() = default;

  void set_offset(double x, double y, double z) {
    offset_x_ = x;
    offset_y_ = y;
    offset_z_ = z;
  }
  // The writers that can leave out z do so.
  void set_ignore_z(bool ignore_z) { ignore_z_ = ignore_z; }

  // Appends a vertex to the open polyline, opening one when none is.
  virtual bool add_vertex(float x, float y, float z) = 0;
  // Writes one two-point line on its own.
  virtual bool add_segment(float x1, float y1, float z1, float x2, float y2, float z2) = 0;
  virtual bool end_polyline() = 0;
  // Finishes the output. False, after a message, when any of it could not be written.
  virtual bool close() = 0;

 protected:
  double offset_x_ = 0, offset_y_ = 0, offset_z_ = 0;
  bool ignore_z_ = false;
};

// The output of a text writer: the named file, created or emptied, or the standard output for no
// name. Null, without a message, when the file cannot be created.
std::unique_ptr<ByteStreamOut> open_text_output(const std::optional<std::string>& name);

}  // namespace quorvel
