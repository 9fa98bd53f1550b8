#pragma once

#include <memory>
#include <optional>
#include <string>

#include "geometry/outline/line_writer.h"

namespace quorvel {

// Writes each polyline as one line "POLYGON((x y, ...))" with 15 significant digits, and each
// segment as a "LINESTRING(...)" that no line break ends. z is never written.
class WKTwriter final : public LINEwriter {
 public:
  ~WKTwriter() override;

  // No name: the standard output. False, after a message, when the file cannot be created.
  bool open(const std::optional<std::string>& name);

  bool add_vertex(float x, float y, float z) override;
  bool add_segment(float x1, float y1, float z1, float x2, float y2, float z2) override;
  bool end_polyline() override;
  bool close() override;

 private:
  std::unique_ptr<ByteStreamOut> output_;
  bool polygon_ended_ = true;
};

}  // namespace quorvel
