#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "point/header.h"
#include "point/point_record.h"

namespace quorvel {

// What a header must say about the points, gathered one by one.
struct LASinventory {
  int64_t number_of_point_records = 0;
  std::array<int64_t, 16> number_of_points_by_return{};  // By return number, from 0.
  std::array<int32_t, 3> min_raw{}, max_raw{};           // By axis.

  void add(const LASpointRecord& point);
  // In world coordinates, each maximum at or above its minimum whatever the signs of the scale
  // factors.
  BoundingBox bounding_box(const LASscaleOffset& scaling) const;
};

// Writes points to one output. For a header that is true to the points, pass each of them to
// `count_written_point` too and call `finalize_header` before `close`. Every failure has been
// printed when the caller learns of it.
class LASwriter {
 public:
  LASscaleOffset scale_offset;  // Under which the raw coordinates are written.
  int64_t expected_points = 0;
  int64_t points_written = 0;
  LASinventory inventory;

  LASwriter() = default;
  LASwriter(const LASwriter&) = delete;
  LASwriter& operator=(const LASwriter&) = delete;
  virtual ~LASwriter() = default;

  virtual bool write_point(const LASpointRecord& point) = 0;
  void count_written_point(const LASpointRecord& point) { inventory.add(point); }

  // Only compressed LAS output with chunks of varying size can end a chunk.
  virtual bool end_chunk() { return false; }

  // Rewrites the counts and the box, from the inventory or else from the header.
  virtual bool finalize_header(const LASheader& /*header*/, bool /*apply_inventory*/,
                               bool /*rewrite_extra_bytes*/) {
    return true;
  }

  // Finishes the output and answers its size in bytes; nothing when any write has failed.
  [[nodiscard]] virtual std::optional<int64_t> close(bool update_point_count) = 0;
};

}  // namespace quorvel
