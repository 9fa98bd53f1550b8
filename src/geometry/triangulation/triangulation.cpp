#include "geometry/triangulation/triangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/triangulation/segment.h"
#include "platform/text.h"
#include "point/random.h"

namespace quorvel {
namespace {

bool is_finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }
double squared_length(Point2 v) { return v.x * v.x + v.y * v.y; }

}  // namespace

void Triangulation::TINclean(size_t points, bool hull_only) {
  reserve_triangles(2 * points);
  triangle_count_ = 0;
  point_count_ = 0;
  hull_only_ = hull_only;
  queue_.clear();
  queue_position_ = 0;
}

void Triangulation::reserve_triangles(size_t count) {
  if (count <= free_stack_.size()) return;
  corners_.resize(count * TINcorner::kSlotsPerTriangle);
  edge_stack_.resize(count + 2);
  free_stack_.resize(count);
}

bool Triangulation::TINqueue_point(float x, float y) {
  const CornerRow point{x, y, point_count_++, {}};
  if (!is_finite(x, y)) return true;
  if (queue_.size() == kQueueLength) {
    if (triangle_count_ == 0) return false;
    exchange_with_queue(point);
    return true;
  }
  const size_t waiting = queue_.size();
  if (triangle_count_ == 0 && waiting >= 2 &&
      make_first_triangle(queue_[waiting - 2], queue_[waiting - 1], point)) {
    queue_.resize(waiting - 2);
    return true;
  }
  queue_.push_back(point);
  if (triangle_count_ != 0 || queue_.size() < kQueueLength) return true;
  report("ERROR: cannot find triangle in first %zu points.\n", kQueueLength);
  return false;
}

// Inserts the point that has waited longest, or now and then a random one, and takes its place.
void Triangulation::exchange_with_queue(const CornerRow& point) {
  constexpr size_t kShuffleInterval = 256;
  CornerRow& slot = queue_[queue_position_];
  if (queue_position_ % kShuffleInterval == 0) {
    std::swap(slot, queue_[ProcessRandom::draw() % kQueueLength]);
  }
  insert(std::exchange(slot, point));
  queue_position_ = (queue_position_ + 1) % kQueueLength;
}

bool Triangulation::TINflush_queue() {
  if (triangle_count_ != 0) {
    for (const CornerRow& point : queue_) insert(point);
  }
  queue_.clear();
  queue_position_ = 0;
  return triangle_count_ != 0;
}

bool Triangulation::TINinsert_point(float x, float y) {
  const CornerRow point{x, y, point_count_++, {}};
  return is_finite(x, y) && insert(point);
}

bool Triangulation::make_first_triangle(CornerRow a, CornerRow b, CornerRow c) {
  const double orientation = orientation_robust({a.x, a.y}, {b.x, b.y}, {c.x, c.y});
  if (orientation == 0) return false;
  if (orientation < 0) std::swap(a, b);

  triangle_count_ = 4;
  newest_ = 0;
  reserve_triangles(triangle_count_);
  const std::array points{a, b, c};
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t outer = i + 1;
    row({0, i}) = points[i];
    row({outer, 0}) = {};
    row({outer, 1}) = points[(i + 2) % 3];
    row({outer, 2}) = points[(i + 1) % 3];
  }
  for (uint32_t i = 0; i < 3; ++i) {
    link({0, i}, {i + 1, 0});
    link({i + 1, 2}, {(i + 1) % 3 + 1, 1});
  }
  return true;
}

bool Triangulation::insert(const CornerRow& point) {
  const Location location = walk_to_point({point.x, point.y}, newest_);
  if (location.at_vertex || (hull_only_ && !is_infinite(location.triangle))) return false;
  if (triangle_count_ + 2 > free_stack_.size()) reserve_triangles(size_t{2} * triangle_count_);
  retriangulate_cavity(point, location.triangle);
  return true;
}

// Whether p is in the triangle's circumcircle or on it. That of an infinite triangle is the open
// half plane beyond its edge of the hull, and the edge itself.
inline bool Triangulation::in_conflict(uint32_t triangle, Point2 p) const {
  const Point2 b = position({triangle, 1}), c = position({triangle, 2});
  if (!is_infinite(triangle)) return in_circle_robust(position({triangle, 0}), b, c, p) >= 0;
  const double side = orientation_robust(b, c, p);
  return side > 0 || (side == 0 && TINonsegment(b, c, p));
}

// Replaces the triangles in conflict with the point by a fan around it. They hold no vertex in
// their interior, so a depth-first search meets each once, and the edges of their rim in order.
void Triangulation::retriangulate_cavity(const CornerRow& point, uint32_t triangle) {
  const Point2 p{point.x, point.y};
  size_t edges = 0;
  size_t freed = 0;
  for (uint32_t i = 0; i < 3; ++i) edge_stack_[edges++] = opposite({triangle, i});
  free_stack_[freed++] = triangle;

  // The spare slot of a triangle stands in for the neighbour that the fan's first one lacks.
  constexpr TINcorner kFanStart{0, 3};
  TINcorner open_side = kFanStart;
  while (edges != 0) {
    const TINcorner outside = edge_stack_[--edges];
    if (in_conflict(outside.triangle(), p)) {
      edge_stack_[edges++] = opposite(outside.next());
      edge_stack_[edges++] = opposite(outside.previous());
      free_stack_[freed++] = outside.triangle();
      continue;
    }
    // The mirror image of the triangle outside, so that `kInfinite` stays in corner 0.
    const TINcorner apex(freed != 0 ? free_stack_[--freed] : triangle_count_++,
                         outside.index() >> 1 | (outside.index() & 1) << 1);
    row(apex) = point;
    row(apex.next()) = row(outside.previous());
    row(apex.previous()) = row(outside.next());
    link(apex, outside);
    link(apex.next(), open_side);
    open_side = apex.previous();
  }
  link(opposite(kFanStart), open_side);
  newest_ = open_side.triangle();
}

// A point outside all the circles of the origin's future triangles changes neither the origin's
// cavity nor the order of its rim, and later points only shrink those circles.
bool Triangulation::TINflush_around_origin() {
  constexpr size_t kBatch = 8;
  size_t inserted = 0;
  size_t needed = queue_.size();
  while (triangle_count_ != 0 && inserted < needed) {
    const size_t batch_end = std::min(needed, inserted + kBatch + inserted / 2);
    while (inserted < batch_end) insert(queue_[inserted++]);
    const double reach = squared_reach_of_origin();
    const auto is_beyond = [&](const CornerRow& p) { return squared_length({p.x, p.y}) > reach; };
    needed = queue_.size();
    while (needed > inserted && is_beyond(queue_[needed - 1])) --needed;
  }
  queue_.clear();
  return TINflush_queue();
}

// The square of the widest diameter among those circles. Infinite when the ring would be open, or
// when the origin lies on an edge, where its triangle depends on the way that the walk takes.
double Triangulation::squared_reach_of_origin() {
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  constexpr double kRoundingMargin = 1 + 1e-9;
  constexpr Point2 kOrigin;
  const uint32_t triangle = walk_to_point(kOrigin, newest_).triangle;
  if (is_infinite(triangle)) return kUnbounded;

  double reach = 0;
  size_t edges = 0;
  for (uint32_t i = 0; i < 3; ++i) edge_stack_[edges++] = opposite({triangle, i});
  while (edges != 0) {
    const TINcorner outside = edge_stack_[--edges];
    const Point2 a = position(outside.previous()), b = position(outside.next());
    const double area = orientation_robust(a, b, kOrigin);
    if (area == 0) return kUnbounded;
    if (in_conflict(outside.triangle(), kOrigin)) {
      edge_stack_[edges++] = opposite(outside.next());
      edge_stack_[edges++] = opposite(outside.previous());
    } else {
      const double sides =
          squared_length(a) * squared_length(b) * squared_length({a.x - b.x, a.y - b.y});
      reach = std::max(reach, sides / (area * area));
    }
  }
  return reach * kRoundingMargin;
}

}  // namespace quorvel
