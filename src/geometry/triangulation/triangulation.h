#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "geometry/triangulation/corner.h"
#include "geometry/triangulation/predicates.h"

namespace quorvel {

// A point's number: the points given to a triangulation count from 0, inserted or not.
using TINvertex = uint32_t;

// A Delaunay triangulation that grows point by point (Bowyer 1981, Watson 1981). Beyond each edge
// of the hull lies an infinite triangle, whose corner 0 holds `kInfinite`, so every triangle has
// three neighbours. One object serves many point sets in turn and keeps its memory.
//
//   tin.TINclean(count);
//   for (const auto& point : points) tin.TINqueue_point(point.x, point.y);
//   if (!tin.TINflush_queue()) return;  // No triangle, so nothing to locate or to insert into.
//   const uint32_t triangle = tin.TINfind_containing_triangle(0, 0);
//
// The order of a triangle's corners, and the triangle that a search ends in, decide the order in
// which measurements sum their neighbours, so they must never change.
// A point that repeats the position of a vertex, or whose position is not finite, is left out.
// The operations that build and search it carry the prefix TIN, as its published interface names
// them; the readings of the mesh (`triangle_count`, `is_infinite`, `vertex`, `opposite`) and the
// private steps go without.
class Triangulation {
 public:
  static constexpr TINvertex kInfinite = std::numeric_limits<TINvertex>::max();

  // Empties it and makes room for this many points; more cost an allocation. With `hull_only`,
  // points inside the hull of the earlier ones are left out.
  void TINclean(size_t points, bool hull_only = false);

  // Offers a point. The first three in a row that are not in line make the first triangle; the
  // others wait in the queue, and go in lightly shuffled (by `ProcessRandom`) once 10,000 do.
  // False, after an error message, when that many have come without a triangle.
  bool TINqueue_point(float x, float y);
  // Inserts the points that wait. False when there is no triangle.
  bool TINflush_queue();
  // The same for a caller who inserts the origin next and wants only the ring of its neighbours.
  // That ring, and the neighbour that the newest triangle begins it with, are as after a whole
  // flush, but the last points are dropped when they cannot touch it. Of points that come nearest
  // first, that is most.
  bool TINflush_around_origin();

  // Inserts a point at once. False when it is left out.
  bool TINinsert_point(float x, float y);

  // The triangle that holds a position, searched from `start` or else from the newest triangle.
  // Outside the hull it is an infinite one; at a vertex, one of those around the vertex.
  uint32_t TINfind_containing_triangle(float x, float y, std::optional<uint32_t> start = {}) const {
    return walk_to_point({x, y}, start.value_or(newest_)).triangle;
  }

  // Triangles count from 0, without gaps. An insertion renumbers those that it replaces.
  uint32_t triangle_count() const { return triangle_count_; }
  bool is_infinite(uint32_t triangle) const { return vertex({triangle, 0}) == kInfinite; }

  TINvertex vertex(TINcorner corner) const { return corners_[corner.slot()].vertex; }
  // The corner that faces this one across the edge opposite it, in the neighbouring triangle.
  TINcorner opposite(TINcorner corner) const { return corners_[corner.slot()].opposite; }

 private:
  static constexpr size_t kQueueLength = 10'000;

  // The position is repeated here to spare the searches a dependent load for each step.
  struct CornerRow {
    float x = 0;
    float y = 0;
    TINvertex vertex = kInfinite;
    TINcorner opposite;
  };

  struct Location {
    uint32_t triangle;
    bool at_vertex;
  };

  CornerRow& row(TINcorner corner) { return corners_[corner.slot()]; }
  Point2 position(TINcorner corner) const {
    return {corners_[corner.slot()].x, corners_[corner.slot()].y};
  }
  void link(TINcorner a, TINcorner b) {
    row(a).opposite = b;
    row(b).opposite = a;
  }

  void reserve_triangles(size_t count);
  bool make_first_triangle(CornerRow a, CornerRow b, CornerRow c);
  void exchange_with_queue(const CornerRow& point);
  bool insert(const CornerRow& point);
  bool in_conflict(uint32_t triangle, Point2 p) const;
  void retriangulate_cavity(const CornerRow& point, uint32_t triangle);
  double squared_reach_of_origin();

  // In point_location.cpp.
  Location walk_to_point(Point2 p, uint32_t start) const;
  Location walk_hull(Point2 p, uint32_t triangle) const;
  Location brute_locate(Point2 p) const;
  std::optional<Location> locate_on_edge(Point2 p, TINcorner facing) const;

  std::vector<CornerRow> corners_;
  uint32_t triangle_count_ = 0;
  uint32_t newest_ = 0;
  TINvertex point_count_ = 0;
  bool hull_only_ = false;

  std::vector<CornerRow> queue_;
  size_t queue_position_ = 0;  // The next point to leave a full queue.

  // The stacks of an insertion, kept large enough for a cavity of every triangle.
  std::vector<TINcorner> edge_stack_;
  std::vector<uint32_t> free_stack_;
};

}  // namespace quorvel
