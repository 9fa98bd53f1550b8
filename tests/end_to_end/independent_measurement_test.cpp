// Computes what a swath or a tile run must write, by the method as docs/guide.md explains it and
// without the program's code: one sample drawn in each cell among the first strip's last returns,
// with the process's generator; a sample whose height stands out from those of the eight cells
// around is dropped; of the other strip's points in the 3 x 3 cells around a sample (25 at least),
// the nearest 100 give its Voronoi neighbours (or two rings of them) by empty-circle tests; a plane
// fitted to the neighbours through the eigenvalues of their covariance, in long double, makes the
// sample a check point when the smallest is at most 0.01 of their sum. Then compares the result
// file with it line by line.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "support/console.h"
#include "support/files.h"
#include "support/points.h"

namespace quorvel {
namespace {

using Real = long double;
using Key = std::pair<int64_t, int64_t>;  // Row, then column: the order of the passes.

struct Strip {
  LASheader header;
  std::vector<LASpointRecord> used;
};

Strip last_returns_of(const std::string& name) {
  Reading reading = read_input("-i " + name);
  Strip strip{reading.header, {}};
  for (const LASpointRecord& point : reading.points) {
    if (point.return_number >= point.number_of_returns) strip.used.push_back(point);
  }
  return strip;
}

Key cell_of(const LASpointRecord& point, const LASheader& header, double step) {
  const double x = point.X * header.x_scale_factor + header.x_offset;
  const double y = point.Y * header.y_scale_factor + header.y_offset;
  return {static_cast<int64_t>(std::floor(y / step)), static_cast<int64_t>(std::floor(x / step))};
}

// The process's generator, a linear congruential one that draws 15 bits from its state, and the
// sample that it picks in each cell.
struct Generator {
  uint32_t state = 1;
  uint32_t draw() {
    state = state * 214013U + 2531011U;
    return state >> 16 & 0x7FFF;
  }
};

struct Drawn {
  std::array<int32_t, 3> raw;
  uint32_t seen;
};

struct Point3 {
  Real x, y, z;
};

// The eigenvalues, descending, and the unit eigenvector of the smallest, by Jacobi rotations.
std::pair<std::array<Real, 3>, std::array<Real, 3>> eigen(std::array<std::array<Real, 3>, 3> a) {
  std::array<std::array<Real, 3>, 3> v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 100; ++sweep) {
    for (size_t p = 0; p < 3; ++p) {
      for (size_t q = p + 1; q < 3; ++q) {
        if (std::fabs(a[p][q]) < 1e-30L) continue;
        const Real theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const Real t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const Real c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (size_t k = 0; k < 3; ++k) {
          const Real akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (size_t k = 0; k < 3; ++k) {
          const Real apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (size_t k = 0; k < 3; ++k) {
          const Real vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::array<size_t, 3> order{0, 1, 2};
  std::ranges::sort(order, [&](size_t i, size_t j) { return a[i][i] > a[j][j]; });
  std::array<Real, 3> normal{v[0][order[2]], v[1][order[2]], v[2][order[2]]};
  if (normal[2] < 0) {
    for (Real& component : normal) component = -component;
  }
  return {{a[order[0]][order[0]], a[order[1]][order[1]], a[order[2]][order[2]]}, normal};
}

Real cross(const Point3& a, const Point3& b, const Point3& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The points joined to the origin in the Delaunay triangulation of the points and the origin: those
// that share a triangle with it whose circumcircle holds no other point. Empty when the origin is
// not strictly inside their hull.
std::vector<Point3> voronoi_neighbours(const std::vector<Point3>& points, bool& degenerate) {
  const Point3 origin{0, 0, 0};
  std::vector<bool> joined(points.size(), false);
  bool surrounded_on_all_sides = true;
  for (size_t i = 0; i < points.size(); ++i) {
    // The origin lies on the hull when all points lie in a closed half plane through it.
    bool left = false, right = false;
    for (size_t j = 0; j < points.size(); ++j) {
      const Real side = cross(origin, points[i], points[j]);
      left |= side > 0;
      right |= side < 0;
    }
    if (!left || !right) surrounded_on_all_sides = false;
    for (size_t j = 0; j < points.size(); ++j) {
      if (cross(origin, points[i], points[j]) <= 0) continue;
      const Point3 &a = points[i], &b = points[j];
      bool empty = true;
      for (size_t k = 0; k < points.size() && empty; ++k) {
        if (k == i || k == j) continue;
        const Point3& d = points[k];
        const Real ax = -d.x, ay = -d.y, bx = a.x - d.x, by = a.y - d.y, cx = b.x - d.x,
                   cy = b.y - d.y;
        const Real det = (ax * ax + ay * ay) * (bx * cy - cx * by) -
                         (bx * bx + by * by) * (ax * cy - cx * ay) +
                         (cx * cx + cy * cy) * (ax * by - bx * ay);
        empty = det <= 0;
        degenerate |= det == 0;
      }
      if (empty) joined[i] = joined[j] = true;
    }
  }
  std::vector<Point3> ring;
  if (!surrounded_on_all_sides) return ring;
  for (size_t i = 0; i < points.size(); ++i) {
    if (joined[i]) ring.push_back(points[i]);
  }
  return ring;
}

Real in_circle(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
  const Real ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x,
             cy = c.y - d.y;
  return (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
         (cx * cx + cy * cy) * (ax * by - bx * ay);
}

// Whether v and q share a triangle of the Delaunay triangulation of the points: some third point
// makes a circle with them that holds no other point.
bool are_joined(const std::vector<Point3>& points, size_t v, size_t q, bool& degenerate) {
  for (size_t r = 0; r < points.size(); ++r) {
    if (r == v || r == q) continue;
    Point3 a = points[v], b = points[q];
    const Real turn = cross(a, b, points[r]);
    if (turn == 0) continue;
    if (turn < 0) std::swap(a, b);
    bool empty = true;
    for (size_t k = 0; k < points.size() && empty; ++k) {
      if (k == v || k == q || k == r) continue;
      const Real lift = in_circle(a, b, points[r], points[k]);
      empty = lift <= 0;
      degenerate |= lift == 0;
    }
    if (empty) return true;
  }
  return false;
}

// Whether all points lie on one side of some line through point v: then v is on the hull.
bool is_on_hull(const std::vector<Point3>& points, size_t v) {
  for (size_t q = 0; q < points.size(); ++q) {
    if (q == v) continue;
    bool left = false, right = false;
    for (size_t k = 0; k < points.size(); ++k) {
      const Real side = cross(points[v], points[q], points[k]);
      left |= side > 0;
      right |= side < 0;
    }
    if (!left || !right) return true;
  }
  return false;
}

// The Voronoi neighbours of the origin and theirs, each once, without the origin. Empty when a
// vertex of the first ring lies on the hull, as its ring is then open.
std::vector<Point3> two_ring_neighbours(const std::vector<Point3>& points, bool& degenerate) {
  const std::vector<Point3> first = voronoi_neighbours(points, degenerate);
  if (first.empty()) return first;
  std::vector<Point3> all = points;
  all.push_back({0, 0, 0});
  const size_t origin = points.size();
  std::vector<bool> taken(all.size(), false);
  taken[origin] = true;
  std::vector<size_t> ring;
  for (size_t v = 0; v < points.size(); ++v) {
    if (are_joined(all, v, origin, degenerate)) {
      ring.push_back(v);
      taken[v] = true;
    }
  }
  const size_t first_count = ring.size();
  for (size_t i = 0; i < first_count; ++i) {
    if (is_on_hull(all, ring[i])) return {};
    for (size_t q = 0; q < points.size(); ++q) {
      if (!taken[q] && are_joined(all, ring[i], q, degenerate)) {
        ring.push_back(q);
        taken[q] = true;
      }
    }
  }
  std::vector<Point3> neighbours;
  for (const size_t v : ring) neighbours.push_back(points[v]);
  return neighbours;
}

struct Expected {
  std::string ids;  // The point source IDs of sample and neighbours in a tile.
  double x, y, z;   // World.
  std::array<Real, 3> normal;
  Real d;
  std::array<Real, 3> values;
  size_t neighbours;
  // Rounding in single precision may decide the ratio test either way, and points on one circle
  // allow more than one triangulation: then the line may be missing or hold other values.
  bool optional;
  bool unchecked;
};

// With the options of a run: the limits (already four times those given with "-two_ring").
struct Selection {
  size_t fewest = 25;
  size_t most = 100;
  bool two_ring = false;
};

using CellPoints = std::map<Key, std::vector<std::array<int32_t, 3>>>;

// The samples of a flightline, each drawn among the used points of its cell in the order of the
// file, all flightlines drawing from the one generator.
class SampleDrawing {
 public:
  explicit SampleDrawing(double step) : step_(step) {}

  void add(std::map<Key, Drawn>& samples, const LASpointRecord& point, const LASheader& header) {
    const std::array<int32_t, 3> raw{point.X, point.Y, point.Z};
    auto [place, made] = samples.try_emplace(cell_of(point, header, step_), Drawn{raw, 1});
    if (made) return;
    Drawn& drawn = place->second;
    const uint32_t r = generator_.draw();
    bool keep = false;
    if (drawn.seen < 2047) {
      keep = (r >> 4) % ++drawn.seen == 0;
    } else if (drawn.seen < 32767) {
      keep = r % ++drawn.seen == 0;
    } else {
      keep = r % 32767 == 0;
    }
    if (keep) drawn.raw = raw;
  }

 private:
  double step_;
  Generator generator_;
};

// Whether the sample lies more than the spread of at least four samples around it outside them.
bool is_outlier(const std::map<Key, Drawn>& samples, Key cell) {
  const int64_t z = samples.at(cell).raw[2];
  std::vector<int64_t> around;
  for (int64_t dr = -1; dr <= 1; ++dr) {
    for (int64_t dc = -1; dc <= 1; ++dc) {
      const auto found = samples.find({cell.first + dr, cell.second + dc});
      if ((dr != 0 || dc != 0) && found != samples.end()) around.push_back(found->second.raw[2]);
    }
  }
  if (around.size() < 4) return false;
  const int64_t low = std::ranges::min(around), high = std::ranges::max(around);
  return z < low - (high - low + 1) || z > high + (high - low + 1);
}

constexpr Real kRatio = 0.01L;

// The check point of one sample against the points of the other flightline, if it becomes one.
std::optional<Expected> expect_sample(Key cell, const std::array<int32_t, 3>& s,
                                      const CellPoints& other, const LASheader& h,
                                      const Selection& selection) {
  struct Near {
    uint64_t key;
    Point3 point;
  };
  std::vector<Near> gathered;
  for (int64_t dc = -1; dc <= 1; ++dc) {
    for (int64_t dr = -1; dr <= 1; ++dr) {
      const auto found = other.find({cell.first + dr, cell.second + dc});
      if (found == other.end()) continue;
      for (const auto& p : found->second) {
        const int64_t dx = int64_t{p[0]} - s[0], dy = int64_t{p[1]} - s[1],
                      dz = int64_t{p[2]} - s[2];
        gathered.push_back({static_cast<uint64_t>(dx * dx + dy * dy + dz * dz),
                            {static_cast<Real>(dx), static_cast<Real>(dy), static_cast<Real>(dz)}});
      }
    }
  }
  if (gathered.size() < selection.fewest && gathered.size() <= selection.most) return std::nullopt;
  // Only more points than wanted are sorted, and then all of them.
  if (gathered.size() > selection.most) {
    std::ranges::stable_sort(gathered, {}, &Near::key);
    gathered.resize(selection.most);
  }
  // The first three points in a row that are not in line make the first triangle; the others
  // follow in their order. A point where an earlier one stands is left out. Which of two such
  // points at the same distance comes first is the sort's to decide.
  for (size_t k = 2; k < gathered.size(); ++k) {
    if (cross(gathered[k - 2].point, gathered[k - 1].point, gathered[k].point) != 0) {
      std::rotate(gathered.begin(), gathered.begin() + static_cast<ptrdiff_t>(k - 2),
                  gathered.begin() + static_cast<ptrdiff_t>(k + 1));
      break;
    }
  }
  bool degenerate = false;
  std::vector<Point3> points;
  std::vector<uint64_t> keys;
  for (const Near& near : gathered) {
    const auto same_place = std::ranges::find_if(
        points, [&](const Point3& p) { return p.x == near.point.x && p.y == near.point.y; });
    if (same_place == points.end()) {
      points.push_back(near.point);
      keys.push_back(near.key);
    } else if (keys[static_cast<size_t>(same_place - points.begin())] == near.key) {
      degenerate |= same_place->z != near.point.z;
    }
  }
  // The predicates are exact on raw units, which are alike in x and y here.
  std::vector<Point3> ring = selection.two_ring ? two_ring_neighbours(points, degenerate)
                                                : voronoi_neighbours(points, degenerate);
  const Expected unknown{"",
                         s[0] * h.x_scale_factor + h.x_offset,
                         s[1] * h.y_scale_factor + h.y_offset,
                         s[2] * h.z_scale_factor + h.z_offset,
                         {},
                         0,
                         {},
                         0,
                         true,
                         true};
  if (degenerate) return unknown;
  if (ring.size() < 3) return std::nullopt;
  for (Point3& p : ring) {
    p = {p.x * static_cast<Real>(h.x_scale_factor), p.y * static_cast<Real>(h.y_scale_factor),
         p.z * static_cast<Real>(h.z_scale_factor)};
  }

  Point3 mean{0, 0, 0};
  for (const Point3& p : ring) {
    mean.x += p.x / static_cast<Real>(ring.size());
    mean.y += p.y / static_cast<Real>(ring.size());
    mean.z += p.z / static_cast<Real>(ring.size());
  }
  std::array<std::array<Real, 3>, 3> covariance{};
  for (const Point3& p : ring) {
    const std::array<Real, 3> c{p.x - mean.x, p.y - mean.y, p.z - mean.z};
    for (size_t i = 0; i < 3; ++i) {
      for (size_t j = 0; j < 3; ++j) {
        covariance[i][j] += c[i] * c[j] / static_cast<Real>(ring.size() - 1);
      }
    }
  }
  const auto [values, normal] = eigen(covariance);
  const Real ratio = values[2] / (values[0] + values[1] + values[2]);
  const bool near_threshold = std::fabs(ratio - kRatio) < 1e-4L;
  if (ratio > kRatio && !near_threshold) return std::nullopt;
  const Real d = -(normal[0] * mean.x + normal[1] * mean.y + normal[2] * mean.z);
  Expected expected = unknown;
  expected.normal = normal;
  expected.d = d;
  expected.values = values;
  expected.neighbours = ring.size();
  expected.optional = near_threshold;
  expected.unchecked = false;
  return expected;
}

std::vector<Expected> expected_of_swaths(const Strip& first, const Strip& second, double step,
                                         const Selection& selection) {
  std::map<Key, Drawn> samples;
  SampleDrawing drawing(step);
  for (const LASpointRecord& point : first.used) drawing.add(samples, point, first.header);
  // Strip 2 keeps only its points in the cells of the samples.
  CellPoints overlap;
  for (const LASpointRecord& point : second.used) {
    const Key cell = cell_of(point, second.header, step);
    if (samples.contains(cell)) overlap[cell].push_back({point.X, point.Y, point.Z});
  }
  std::vector<Expected> expected;
  for (const auto& [cell, points] : overlap) {
    if (is_outlier(samples, cell)) continue;
    if (auto point = expect_sample(cell, samples.at(cell).raw, overlap, second.header, selection)) {
      expected.push_back(*point);
    }
  }
  return expected;
}

std::vector<Expected> expected_of_tile(const std::string& name, double step,
                                       const Selection& selection) {
  const Reading tile = read_input("-i " + name);
  std::vector<uint16_t> ids;  // In the order they first appear.
  std::vector<std::map<Key, Drawn>> samples;
  std::vector<CellPoints> points;
  std::map<Key, uint32_t> masks;
  SampleDrawing drawing(step);
  for (const LASpointRecord& point : tile.points) {
    auto found = std::ranges::find(ids, point.point_source_ID);
    if (found == ids.end()) {
      ids.push_back(point.point_source_ID);
      samples.emplace_back();
      points.emplace_back();
      found = ids.end() - 1;
    }
    if (point.return_number < point.number_of_returns) continue;
    const auto line = static_cast<size_t>(found - ids.begin());
    const Key cell = cell_of(point, tile.header, step);
    masks[cell] |= 1U << line;
    drawing.add(samples[line], point, tile.header);
    points[line][cell].push_back({point.X, point.Y, point.Z});
  }
  std::vector<Expected> expected;
  for (auto& [cell, mask] : masks) {
    std::vector<size_t> lines;
    for (size_t line = 0; line < ids.size(); ++line) {
      if ((mask >> line & 1) != 0) lines.push_back(line);
    }
    if (lines.size() < 2) continue;
    std::vector<size_t> kept;
    for (const size_t line : lines) {
      if (!is_outlier(samples[line], cell)) kept.push_back(line);
    }
    for (const size_t i : kept) {
      for (const size_t j : kept) {
        if (i == j) continue;
        auto point =
            expect_sample(cell, samples[i].at(cell).raw, points[j], tile.header, selection);
        if (!point) continue;
        point->ids = std::to_string(ids[i]) + " " + std::to_string(ids[j]);
        expected.push_back(*point);
      }
    }
  }
  return expected;
}

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

void compare(const std::vector<Expected>& expected, const std::string& result_file,
             size_t header_lines) {
  std::vector<std::string> lines = lines_of(read_text(result_file));
  ASSERT_GE(lines.size(), header_lines);
  lines.erase(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(header_lines));
  ASSERT_GT(std::ranges::count(expected, false, &Expected::optional), 50);

  size_t line = 0;
  for (const Expected& point : expected) {
    SCOPED_TRACE(point.ids + " " + two_decimals(point.x) + " " + two_decimals(point.y));
    if (line == lines.size()) {
      EXPECT_TRUE(point.optional) << "missing check point";
      continue;
    }
    std::istringstream fields(lines[line]);
    std::string first_id, second_id, x, y, z;
    std::array<double, 3> n{}, values{}, offset{};
    double d = 0, distance = 0;
    size_t neighbours = 0;
    if (!point.ids.empty()) fields >> first_id >> second_id;
    fields >> x >> y >> z >> n[0] >> n[1] >> n[2] >> d >> values[0] >> values[1] >> values[2] >>
        offset[0] >> offset[1] >> offset[2] >> distance >> neighbours;
    const std::string ids = first_id.empty() ? "" : first_id + " " + second_id;
    if (ids != point.ids || x != two_decimals(point.x) || y != two_decimals(point.y)) {
      EXPECT_TRUE(point.optional) << "missing check point";
      continue;
    }
    ++line;
    EXPECT_EQ(z, two_decimals(point.z));
    if (point.unchecked) continue;
    EXPECT_EQ(neighbours, point.neighbours);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(n[i], static_cast<double>(point.normal[i]), 2e-4);
      EXPECT_NEAR(values[i], static_cast<double>(point.values[i]),
                  1e-5 * static_cast<double>(point.values[0]) + 1e-6);
      EXPECT_NEAR(offset[i], static_cast<double>(point.d * point.normal[i]), 2e-4);
    }
    EXPECT_NEAR(d, static_cast<double>(point.d), 1e-4);
    EXPECT_NEAR(distance, std::fabs(static_cast<double>(point.d)), 1e-4);
  }
  EXPECT_EQ(line, lines.size()) << "check points that the computation does not know";
}

const std::string kSurvey = "simulate_survey -length 120 -width 60 -density 5 -offset 0.1 -seed 4 ";

void compare_swaths_with_brute_force(const std::string& options, const Selection& selection) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "a.las b.las").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -step 4 -o r.txt " + options).exit_code, 0);
  compare(expected_of_swaths(last_returns_of("a.las"), last_returns_of("b.las"), 4, selection),
          "r.txt", 3);
}

TEST(IndependentMeasurement, VoronoiNeighboursMatchABruteForceComputation) {
  compare_swaths_with_brute_force("", {});
}

TEST(IndependentMeasurement, TwoRingNeighboursMatchABruteForceComputation) {
  compare_swaths_with_brute_force("-two_ring -neighbors_min 8 -neighbors_max 20", {32, 80, true});
}

TEST(IndependentMeasurement, TilePairsMatchABruteForceComputation) {
  ScratchDirectory scratch;
  ASSERT_EQ(run(kSurvey + "-strips 3 -overlap 0.7 tile.las").exit_code, 0);
  ASSERT_EQ(run("Quorvel -i tile.las -step 4 -o r.txt").exit_code, 0);
  compare(expected_of_tile("tile.las", 4, {}), "r.txt", 2);
}

}  // namespace
}  // namespace quorvel
