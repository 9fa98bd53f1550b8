#pragma once

#include <memory>
#include <optional>
#include <string>

#include "geometry/outline/line_writer.h"

namespace quorvel {

// Writes one line of comma-separated coordinates per vertex, with 11 significant digits, and a
// line "#" after each polyline.
class TXTwriter final : public LINEwriter {
 public:
  ~TXTwriter() override;

  // No name: the standard output. False, after a message, when the file cannot be created.
  bool open(const std::optional<std::string>& name);

  bool add_vertex(float x, float y, float z) override;
  bool add_segment(float x1, float y1, float z1, float x2, float y2, float z2) override;
  bool end_polyline() override;
  bool close() override;

  int polyline_count() const { return polyline_count_; }

 private:
  std::unique_ptr<ByteStreamOut> output_;
  bool polyline_ended_ = true;
  int polyline_count_ = 0;
};

}  // namespace quorvel
