#pragma once

#include "geometry/triangulation/predicates.h"

namespace quorvel {

enum class SegmentPlace { kBefore, kAtEnd, kInside, kBeyond };

// Where p lies on the line from a to b. The three must be in line, and a and b must differ.
inline SegmentPlace TINinsegment(Point2 a, Point2 b, Point2 p) {
  const auto along = a.x != b.x ? &Point2::x : &Point2::y;
  const double from = a.*along, to = b.*along, at = p.*along;
  if (at == from || at == to) return SegmentPlace::kAtEnd;
  if ((at < from) == (from < to)) return SegmentPlace::kBefore;
  return (at < to) == (from < to) ? SegmentPlace::kInside : SegmentPlace::kBeyond;
}

inline bool TINonsegment(Point2 a, Point2 b, Point2 p) {
  const SegmentPlace place = TINinsegment(a, b, p);
  return place == SegmentPlace::kAtEnd || place == SegmentPlace::kInside;
}

}  // namespace quorvel
