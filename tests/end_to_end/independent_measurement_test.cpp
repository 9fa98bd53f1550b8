// Computes what a swath run must write from the Overview of the method alone: the samples drawn
// with the process's generator, neighbours by brute force, planes in long double. Then compares the
// result file with it line by line.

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

// The generator of the Overview, and the sample that it picks in each cell.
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

std::map<Key, Drawn> draw_samples(const Strip& strip, double step) {
  Generator generator;
  std::map<Key, Drawn> samples;
  for (const LASpointRecord& point : strip.used) {
    const std::array<int32_t, 3> raw{point.X, point.Y, point.Z};
    auto [place, made] = samples.try_emplace(cell_of(point, strip.header, step), Drawn{raw, 1});
    if (made) continue;
    Drawn& drawn = place->second;
    const uint32_t r = generator.draw();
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
  return samples;
}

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
std::vector<Point3> voronoi_neighbours(const std::vector<Point3>& points) {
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

struct Expected {
  Key cell;
  double x, y, z;  // World.
  std::array<Real, 3> normal;
  Real d;
  std::array<Real, 3> values;
  size_t neighbours;
  bool near_threshold;  // Rounding in single precision may decide the ratio test either way.
};

std::vector<Expected> expected_check_points(const Strip& first, const Strip& second, double step) {
  constexpr size_t kMaxNeighbours = 100, kMinNeighbours = 25;
  constexpr Real kRatio = 0.01L;
  std::map<Key, Drawn> samples = draw_samples(first, step);
  std::map<Key, std::vector<std::array<int32_t, 3>>> overlap;
  for (const LASpointRecord& point : second.used) {
    const Key cell = cell_of(point, second.header, step);
    if (samples.contains(cell)) overlap[cell].push_back({point.X, point.Y, point.Z});
  }
  std::vector<Key> kept;
  for (const auto& [cell, points] : overlap) {
    const int64_t z = samples.at(cell).raw[2];
    std::vector<int64_t> around;
    for (int64_t dr = -1; dr <= 1; ++dr) {
      for (int64_t dc = -1; dc <= 1; ++dc) {
        const auto found = samples.find({cell.first + dr, cell.second + dc});
        if ((dr != 0 || dc != 0) && found != samples.end()) around.push_back(found->second.raw[2]);
      }
    }
    if (around.size() >= 4) {
      const int64_t low = std::ranges::min(around), high = std::ranges::max(around);
      if (z < low - (high - low + 1) || z > high + (high - low + 1)) continue;
    }
    kept.push_back(cell);
  }

  const LASheader& h = second.header;
  std::vector<Expected> expected;
  for (const Key& cell : kept) {
    const std::array<int32_t, 3> s = samples.at(cell).raw;
    struct Near {
      uint64_t key;
      Point3 point;
    };
    std::vector<Near> gathered;
    for (int64_t dc = -1; dc <= 1; ++dc) {
      for (int64_t dr = -1; dr <= 1; ++dr) {
        const auto found = overlap.find({cell.first + dr, cell.second + dc});
        if (found == overlap.end()) continue;
        for (const auto& p : found->second) {
          const int64_t dx = int64_t{p[0]} - s[0], dy = int64_t{p[1]} - s[1],
                        dz = int64_t{p[2]} - s[2];
          gathered.push_back(
              {static_cast<uint64_t>(dx * dx + dy * dy + dz * dz),
               {dx * static_cast<Real>(h.x_scale_factor), dy * static_cast<Real>(h.y_scale_factor),
                dz * static_cast<Real>(h.z_scale_factor)}});
        }
      }
    }
    if (gathered.size() < kMinNeighbours && gathered.size() <= kMaxNeighbours) continue;
    std::ranges::stable_sort(gathered, {}, &Near::key);
    if (gathered.size() > kMaxNeighbours) gathered.resize(kMaxNeighbours);
    // A point where an earlier one stands is left out of the triangulation.
    std::vector<Point3> points;
    for (const Near& near : gathered) {
      if (std::ranges::none_of(points, [&](const Point3& p) {
            return p.x == near.point.x && p.y == near.point.y;
          })) {
        points.push_back(near.point);
      }
    }
    const std::vector<Point3> ring = voronoi_neighbours(points);
    if (ring.size() < 3) continue;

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
        for (size_t j = 0; j < 3; ++j)
          covariance[i][j] += c[i] * c[j] / static_cast<Real>(ring.size() - 1);
      }
    }
    const auto [values, normal] = eigen(covariance);
    const Real ratio = values[2] / (values[0] + values[1] + values[2]);
    const bool near_threshold = std::fabs(ratio - kRatio) < 1e-4L;
    if (ratio > kRatio && !near_threshold) continue;
    const Real d = -(normal[0] * mean.x + normal[1] * mean.y + normal[2] * mean.z);
    expected.push_back({cell, s[0] * h.x_scale_factor + h.x_offset,
                        s[1] * h.y_scale_factor + h.y_offset, s[2] * h.z_scale_factor + h.z_offset,
                        normal, d, values, ring.size(), near_threshold});
  }
  return expected;
}

std::string two_decimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

TEST(IndependentMeasurement, ResultLinesMatchABruteForceComputation) {
  ScratchDirectory scratch;
  ASSERT_EQ(run("simulate_survey -length 120 -width 60 -density 5 -offset 0.1 -seed 4 a.las b.las")
                .exit_code,
            0);
  ASSERT_EQ(run("Quorvel -i a.las -i b.las -step 4 -o r.txt").exit_code, 0);
  const std::vector<Expected> expected =
      expected_check_points(last_returns_of("a.las"), last_returns_of("b.las"), 4);
  std::vector<std::string> lines = lines_of(read_text("r.txt"));
  ASSERT_GE(lines.size(), 3U);
  lines.erase(lines.begin(), lines.begin() + 3);
  ASSERT_GT(expected.size(), 50U);

  size_t line = 0;
  for (const Expected& point : expected) {
    SCOPED_TRACE(two_decimals(point.x) + " " + two_decimals(point.y));
    if (line == lines.size()) {
      EXPECT_TRUE(point.near_threshold) << "missing check point";
      continue;
    }
    std::istringstream fields(lines[line]);
    std::string x, y, z;
    std::array<double, 3> n{}, values{}, offset{};
    double d = 0, distance = 0;
    size_t neighbours = 0;
    fields >> x >> y >> z >> n[0] >> n[1] >> n[2] >> d >> values[0] >> values[1] >> values[2] >>
        offset[0] >> offset[1] >> offset[2] >> distance >> neighbours;
    if (x != two_decimals(point.x) || y != two_decimals(point.y)) {
      EXPECT_TRUE(point.near_threshold) << "missing check point";
      continue;
    }
    ++line;
    EXPECT_EQ(z, two_decimals(point.z));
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

}  // namespace
}  // namespace quorvel
