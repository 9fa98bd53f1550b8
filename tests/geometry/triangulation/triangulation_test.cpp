#include "geometry/triangulation/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <set>

#include "lib/model/point/random.h"
#include "support/console.h"

namespace quorvel {
namespace {

// Small whole numbers, on which integer arithmetic is an exact judge.
using Site = std::array<int64_t, 2>;
using Sites = std::vector<Site>;
using Corners = std::array<TINvertex, 3>;
constexpr TINvertex kInfinite = Triangulation::kInfinite;

int64_t area(Site a, Site b, Site c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

bool inside_circle(Site a, Site b, Site c, Site d) {
  const auto lift = [&](Site s) {
    return (s[0] - d[0]) * (s[0] - d[0]) + (s[1] - d[1]) * (s[1] - d[1]);
  };
  return lift(a) * area(b, c, d) + lift(b) * area(c, a, d) + lift(c) * area(a, b, d) > 0;
}

void queue(Triangulation& tin, const Sites& sites, bool hull_only = false) {
  tin.TINclean(0, hull_only);
  for (const auto [x, y] : sites) tin.TINqueue_point(static_cast<float>(x), static_cast<float>(y));
}

bool build(Triangulation& tin, const Sites& sites, bool hull_only = false) {
  queue(tin, sites, hull_only);
  return tin.TINflush_queue();
}

Corners corners_of(const Triangulation& tin, uint32_t t) {
  return {tin.vertex({t, 0}), tin.vertex({t, 1}), tin.vertex({t, 2})};
}

std::vector<Corners> triangles_of(const Triangulation& tin) {
  std::vector<Corners> all;
  for (uint32_t t = 0; t < tin.triangle_count(); ++t) all.push_back(corners_of(tin, t));
  return all;
}

// The triangles close up into one surface with every distinct site as a vertex.
void expect_sound_mesh(const Triangulation& tin, const Sites& sites) {
  ASSERT_EQ(tin.triangle_count(), 2 * std::set(sites.begin(), sites.end()).size() - 2);
  for (uint32_t t = 0; t < tin.triangle_count(); ++t) {
    for (uint32_t i = 0; i < 3; ++i) {
      const TINcorner here(t, i), there = tin.opposite(here);
      ASSERT_EQ(tin.opposite(there), here);
      ASSERT_EQ(tin.vertex(here.next()), tin.vertex(there.previous()));
    }
    const auto [a, b, c] = corners_of(tin, t);
    ASSERT_TRUE(a == kInfinite || area(sites[a], sites[b], sites[c]) > 0);
  }
}

void expect_empty_circles(const Triangulation& tin, const Sites& sites) {
  for (const auto [a, b, c] : triangles_of(tin)) {
    for (const Site& site : sites) {
      ASSERT_FALSE(a == kInfinite ? area(sites[b], sites[c], site) > 0
                                  : inside_circle(sites[a], sites[b], sites[c], site));
    }
  }
}

void expect_found(const Triangulation& tin, const Sites& sites, Site p, uint32_t start) {
  const auto [a, b, c] = corners_of(
      tin,
      tin.TINfind_containing_triangle(static_cast<float>(p[0]), static_cast<float>(p[1]), start));
  const int64_t side = area(sites[b], sites[c], p);
  ASSERT_GE(side, 0);
  if (a != kInfinite) {
    ASSERT_GE(std::min(area(sites[a], sites[b], p), area(sites[c], sites[a], p)), 0);
  } else if (side == 0) {
    ASSERT_EQ(std::clamp(p, std::min(sites[b], sites[c]), std::max(sites[b], sites[c])), p);
  }
}

TEST(Triangulation, IsDelaunayAndLocatesEveryPosition) {
  std::mt19937 random(1);
  const auto below = [&](unsigned limit) { return static_cast<int64_t>(random() % limit); };
  const std::pair<const char*, std::function<Site(int64_t)>> kinds[] = {
      {"scattered",
       [&](int64_t) {
         return Site{below(10'000), below(10'000)};
       }},
      {"grid by rows",
       [&](int64_t i) {
         return Site{i % 8 * 2, i / 8 * 2};
       }},
      {"grid with duplicates",
       [&](int64_t) {
         return Site{below(7) * 2, below(7) * 2};
       }},
      {"mostly in line",
       [&](int64_t i) {
         return Site{below(40), i % 20 == 17 ? i : 0};
       }},
      {"two upright lines",
       [&](int64_t i) {
         return Site{i / 30 * 4, below(40)};
       }},
  };
  Triangulation tin;
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    for (int round = 0; round < 20; ++round) {
      Sites sites;
      for (int64_t i = 0; i < 60; ++i) sites.push_back(make(i));
      ASSERT_TRUE(build(tin, sites));
      ASSERT_NO_FATAL_FAILURE(expect_sound_mesh(tin, sites));
      expect_empty_circles(tin, sites);
      for (const Site& site : sites) {
        for (const Site& p : {site, Site{site[0] + below(7) - 3, site[1] + below(3) - 1}}) {
          expect_found(tin, sites, p, static_cast<uint32_t>(below(tin.triangle_count())));
        }
      }
    }
  }
}

TEST(Triangulation, KeepsItsOrderOfTrianglesAndCorners) {
  Triangulation tin;
  ASSERT_TRUE(build(tin, {{0, 0}, {0, 6}, {6, 0}}));
  EXPECT_EQ(
      triangles_of(tin),
      (std::vector<Corners>{{1, 0, 2}, {kInfinite, 2, 0}, {kInfinite, 1, 2}, {kInfinite, 0, 1}}));

  // On the circle, which counts as inside: the diagonal flips.
  ASSERT_TRUE(tin.TINinsert_point(6, 6));
  EXPECT_EQ(triangles_of(tin), (std::vector<Corners>{{3, 0, 2},
                                                     {kInfinite, 2, 0},
                                                     {kInfinite, 1, 3},
                                                     {kInfinite, 0, 1},
                                                     {kInfinite, 3, 2},
                                                     {3, 1, 0}}));
}

// The origin's neighbours in the order in which a measurement reads them.
std::vector<TINvertex> ring_of_origin(Triangulation& tin, const Sites& sites,
                                      bool (Triangulation::*flush)()) {
  queue(tin, sites);
  if (!(tin.*flush)()) return {};
  const bool inserted = tin.TINinsert_point(0, 0);
  const uint32_t start = tin.TINfind_containing_triangle(0, 0);
  const auto is_centre = [&](TINvertex v) {
    return inserted ? v == sites.size() : v != kInfinite && sites[v] == Site{};
  };
  TINcorner corner(start, 0);
  while (!is_centre(tin.vertex(corner.previous()))) corner = corner.next();
  std::vector<TINvertex> ring;
  do {
    corner = tin.opposite(corner.next());
    ring.push_back(tin.vertex(corner));
  } while (corner.triangle() != start);
  return ring;
}

TEST(Triangulation, AFlushAroundTheOriginGivesTheSameRingFromFewerPoints) {
  std::mt19937 random(2);
  Triangulation whole, part;
  int much_smaller = 0;
  for (size_t round = 0; round < 1200; ++round) {
    // From coarse grids, full of ties and duplicates, to scattered points; some on one side only.
    const int64_t range = std::array{5, 8, 20, 3000}[round % 4];
    std::uniform_int_distribution<int64_t> x(-range, range), y(round % 11 == 0 ? 0 : -range, range);
    Sites sites(80);
    for (Site& site : sites) site = {x(random), y(random)};
    if (round % 7 != 0)
      std::ranges::sort(sites, {}, [](Site s) { return s[0] * s[0] + s[1] * s[1]; });
    ASSERT_EQ(ring_of_origin(part, sites, &Triangulation::flush_around_origin),
              ring_of_origin(whole, sites, &Triangulation::TINflush_queue))
        << round;
    much_smaller += 2 * part.triangle_count() < whole.triangle_count();
  }
  EXPECT_GT(much_smaller, 300);
}

TEST(Triangulation, LeavesOutWhatItCannotUse) {
  Triangulation tin;
  EXPECT_FALSE(build(tin, {{0, 0}, {1, 1}}));
  EXPECT_FALSE(build(tin, {{0, 0}, {1, 1}, {1, 1}, {5, 5}}));

  ASSERT_TRUE(build(tin, {{0, 0}, {9, 0}, {0, 9}}, /*hull_only=*/true));
  const auto before = triangles_of(tin);
  EXPECT_FALSE(tin.TINinsert_point(9, 0));
  EXPECT_FALSE(tin.TINinsert_point(INFINITY, 0));
  EXPECT_FALSE(tin.TINinsert_point(1, 1));
  EXPECT_EQ(triangles_of(tin), before);
  EXPECT_TRUE(tin.TINinsert_point(20, 20));
}

TEST(Triangulation, GivesUpAfterTenThousandPointsInLine) {
  Triangulation tin;
  for (int i = 1; i < 10'000; ++i) ASSERT_TRUE(tin.TINqueue_point(static_cast<float>(i), 0));
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(tin.TINqueue_point(0, 0)); }),
            "ERROR: cannot find triangle in first 10000 points.\n");
  EXPECT_FALSE(tin.TINflush_queue());
}

TEST(Triangulation, ShufflesALongQueueAndOutlastsALongWalk) {
  Sites ladder;
  for (int64_t i = 0; i < 10'600; ++i) ladder.push_back({i / 2 * 4, i % 2 * 4});
  ProcessRandom::seed(ProcessRandom::kInitialState);
  Triangulation tin;
  ASSERT_TRUE(build(tin, ladder));
  EXPECT_EQ(ProcessRandom::draw(), 26500u) << "the fourth number of the sequence";
  ASSERT_NO_FATAL_FAILURE(expect_sound_mesh(tin, ladder));

  const uint32_t far_end = tin.TINfind_containing_triangle(21'195, 2);
  for (const Site& p : Sites{{1, 2}, {4, 4}, {4, 1}, {-1, 2}})
    expect_found(tin, ladder, p, far_end);
}

}  // namespace
}  // namespace quorvel
