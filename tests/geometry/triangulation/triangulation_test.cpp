/*
 * Checks the triangulation against exact integer arithmetic and against slow reference methods.
 * The helpers queue small whole-number sites, flush them into triangles and then judge the mesh:
 * closed surface, empty circles, point location. The vertex numbers that come back index the list
 * of sites in the order queued, so each check needs the same list that was built. Further tests
 * fix the exact order of triangles and corners, compare the rings around vertices with brute
 * force, and cover refused points, long lines and long walks.
 */
#include "geometry/triangulation/triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "point/random.h"
#include "support/console.h"

namespace quorvel {
namespace {

// Small whole numbers, on which integer arithmetic is an exact judge.
using Site = std::array<int64_t, 2>;
using Sites = std::vector<Site>;
using Corners = std::array<TINvertex, 3>;
// The vertex that closes the surface outside the hull. It has no entry in the sites, so a corner
// must be compared with it before it is used as an index.
constexpr TINvertex kInfinite = Triangulation::kInfinite;

// Twice the signed area: positive when a, b, c turn counter-clockwise, zero when in line. (0,0),
// (6,0), (0,6) give 36, and swapping two of them gives -36.
int64_t area(Site a, Site b, Site c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Positive when d is inside the circle through a, b, c counter-clockwise, zero on it.
int64_t circle_side(Site a, Site b, Site c, Site d) {
  // Squared distance from d. Taking everything relative to d keeps the numbers small: with
  // coordinates below 10,000 each product stays near 10^16, well within 64 bits.
  const auto lift = [&](Site s) {
    return (s[0] - d[0]) * (s[0] - d[0]) + (s[1] - d[1]) * (s[1] - d[1]);
  };
  // For (0,0), (6,0), (0,6) and d = (6,6) the terms are 72 * -36, 36 * 36 and 36 * 36, which add
  // up to 0: d is on the circle. With d = (1,1) the sum is 360, so inside. A clockwise a, b, c
  // would reverse the sign.
  return lift(a) * area(b, c, d) + lift(b) * area(c, a, d) + lift(c) * area(a, b, d);
}

bool inside_circle(Site a, Site b, Site c, Site d) { return circle_side(a, b, c, d) > 0; }

void queue(Triangulation& tin, const Sites& sites, bool hull_only = false) {
  // Starts afresh, so one object can serve many rounds. Triangles may already exist before the
  // flush, as soon as three queued points are not in line.
  tin.TINclean(0, hull_only);
  for (const auto [x, y] : sites) tin.TINqueue_point(static_cast<float>(x), static_cast<float>(y));
}

bool build(Triangulation& tin, const Sites& sites, bool hull_only = false) {
  queue(tin, sites, hull_only);
  // False when the queued points give no triangle, as with two points or points all in line.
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
  // With the infinite vertex, n distinct sites make n + 1 vertices on a closed surface, which has
  // 2(n + 1) - 4 triangles: 4 for three sites, 6 for four. Duplicates add none, hence the set.
  ASSERT_EQ(tin.triangle_count(), 2 * std::set(sites.begin(), sites.end()).size() - 2);
  for (uint32_t t = 0; t < tin.triangle_count(); ++t) {
    for (uint32_t i = 0; i < 3; ++i) {
      // Corners facing each other across an edge must name each other. The edge runs in opposite
      // directions in its two triangles, so the next corner of one is the previous corner of the
      // other; its other end is compared when the loop comes to the facing corner.
      const TINcorner here(t, i), there = tin.opposite(here);
      ASSERT_EQ(tin.opposite(there), here);
      ASSERT_EQ(tin.vertex(here.next()), tin.vertex(there.previous()));
    }
    const auto [a, b, c] = corners_of(tin, t);
    // An infinite vertex is expected in the first corner, so testing that one suffices before
    // indexing. Finite triangles must turn counter-clockwise and may not be flat.
    ASSERT_TRUE(a == kInfinite || area(sites[a], sites[b], sites[c]) > 0);
  }
}

void expect_empty_circles(const Triangulation& tin, const Sites& sites) {
  for (const auto [a, b, c] : triangles_of(tin)) {
    for (const Site& site : sites) {
      // For an infinite triangle the circle becomes the half plane beyond the hull edge from b to
      // c, where the area is positive. Sites exactly on the circle or line pass, since ties may be
      // settled either way.
      ASSERT_FALSE(a == kInfinite ? area(sites[b], sites[c], site) > 0
                                  : inside_circle(sites[a], sites[b], sites[c], site));
    }
  }
}

void expect_found(const Triangulation& tin, const Sites& sites, Site p, uint32_t start) {
  const auto [a, b, c] = corners_of(
      tin,
      tin.TINfind_containing_triangle(static_cast<float>(p[0]), static_cast<float>(p[1]), start));
  // This edge counts for both kinds of triangle: p is on the inner side of a finite one, or on or
  // beyond the hull edge of an infinite one.
  const int64_t side = area(sites[b], sites[c], p);
  ASSERT_GE(side, 0);
  if (a != kInfinite) {
    ASSERT_GE(std::min(area(sites[a], sites[b], p), area(sites[c], sites[a], p)), 0);
  } else if (side == 0) {
    // On the line of a hull edge, p must also lie between its ends. Arrays compare by x, then y,
    // which follows the order along a line: with ends (0,0) and (4,0), p = (6,0) is clamped to
    // (4,0) and fails.
    ASSERT_EQ(std::clamp(p, std::min(sites[b], sites[c]), std::max(sites[b], sites[c])), p);
  }
}

TEST(Triangulation, IsDelaunayAndLocatesEveryPosition) {
  std::mt19937 random(1);
  // Takes the remainder of the engine's own output, which the standard fixes, so the sites are the
  // same with every library. The limit must not be zero.
  const auto below = [&](unsigned limit) { return static_cast<int64_t>(random() % limit); };
  const std::pair<const char*, std::function<Site(int64_t)>> kinds[] = {
      {"scattered",
       [&](int64_t) {
         return Site{below(10'000), below(10'000)};
       }},
      {"grid by rows",
       [&](int64_t i) {
         // Four corners of each grid square share a circle, so ties are everywhere. The spacing of
         // 2 lets the probes below fall midway between sites.
         return Site{i % 8 * 2, i / 8 * 2};
       }},
      {"grid with duplicates",
       [&](int64_t) {
         // There are 49 places for 60 sites, so at least 11 are duplicates.
         return Site{below(7) * 2, below(7) * 2};
       }},
      {"mostly in line",
       [&](int64_t i) {
         // Sites 17, 37 and 57 leave the x axis; the first 17 are in line and can form no
         // triangle.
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
      // A fatal assertion in a helper returns from that helper alone. This wrapper ends the test
      // too, before later checks index through a broken mesh.
      ASSERT_NO_FATAL_FAILURE(expect_sound_mesh(tin, sites));
      expect_empty_circles(tin, sites);
      for (const Site& site : sites) {
        // Looks up the site itself and a place up to 3 across and 1 up or down from it, which may
        // be on an edge or outside the hull.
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
  // The sites come clockwise and are turned into 1, 0, 2. Each infinite triangle holds one edge of
  // the first triangle reversed.
  EXPECT_EQ(
      triangles_of(tin),
      (std::vector<Corners>{{1, 0, 2}, {kInfinite, 2, 0}, {kInfinite, 1, 2}, {kInfinite, 0, 1}}));

  // Three points in line wait; the first triangle is made of the last three.
  queue(tin, {{0, 0}, {2, 0}, {4, 0}, {2, 2}});
  EXPECT_EQ(
      triangles_of(tin),
      (std::vector<Corners>{{1, 2, 3}, {kInfinite, 3, 2}, {kInfinite, 1, 3}, {kInfinite, 2, 1}}));
  ASSERT_TRUE(tin.TINflush_queue());
  // Site 0 was left waiting when the first triangle was made, and the flush adds it: 2 * 4 - 2
  // triangles.
  EXPECT_EQ(tin.triangle_count(), 6U);

  ASSERT_TRUE(build(tin, {{0, 0}, {0, 6}, {6, 0}}));
  // On the circle, which counts as inside: the diagonal flips.
  ASSERT_TRUE(tin.TINinsert_point(6, 6));
  // The edge from 0 to 3 replaces the one from 1 to 2. Triangles 1 and 3 stay in their places.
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
  // Refused when a site already lies at the origin. The centre is then recognised by position,
  // because with duplicates its number is not known beforehand; otherwise it is the number after
  // the last site.
  const bool inserted = tin.TINinsert_point(0, 0);
  // The origin is a vertex by now and must be a corner of this triangle, or the turning below
  // would not end.
  const uint32_t start = tin.TINfind_containing_triangle(0, 0);
  const auto is_centre = [&](TINvertex v) {
    return inserted ? v == sites.size() : v != kInfinite && sites[v] == Site{};
  };
  TINcorner corner(start, 0);
  while (!is_centre(tin.vertex(corner.previous()))) corner = corner.next();
  std::vector<TINvertex> ring;
  do {
    // The corner before the current one is always the centre. Crossing the edge between the two
    // lands on a corner with the same property, so the walk goes round the centre once and back to
    // the start. A centre on the hull brings the infinite vertex into the ring.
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
    // Every eleventh round keeps y at zero or above, so no site lies below the origin.
    std::uniform_int_distribution<int64_t> x(-range, range), y(round % 11 == 0 ? 0 : -range, range);
    Sites sites(80);
    for (Site& site : sites) site = {x(random), y(random)};
    if (round % 7 != 0)
      std::ranges::sort(sites, {}, [](Site s) { return s[0] * s[0] + s[1] * s[1]; });
    // Compares vertex numbers in order, so the starting neighbour and the choice among duplicates
    // must agree as well.
    ASSERT_EQ(ring_of_origin(part, sites, &Triangulation::TINflush_around_origin),
              ring_of_origin(whole, sites, &Triangulation::TINflush_queue))
        << round;
    much_smaller += 2 * part.triangle_count() < whole.triangle_count();
  }
  // Equal rings alone would also come from inserting every point both times. In over a quarter of
  // the rounds the partial mesh must have less than half the triangles.
  EXPECT_GT(much_smaller, 300);
}

// The Delaunay triangles by brute force: the triples of distinct sites not in line whose circle
// holds no other site. Nothing when a fourth site lies on such a circle, where the triangulation
// may choose.
std::optional<std::set<std::set<Site>>> brute_force_delaunay(const Sites& all) {
  const std::set<Site> distinct(all.begin(), all.end());
  const Sites sites(distinct.begin(), distinct.end());
  std::set<std::set<Site>> triangles;
  for (size_t i = 0; i < sites.size(); ++i) {
    for (size_t j = i + 1; j < sites.size(); ++j) {
      for (size_t k = j + 1; k < sites.size(); ++k) {
        Site a = sites[i], b = sites[j], c = sites[k];
        const int64_t turn = area(a, b, c);
        if (turn == 0) continue;
        // The sign of the circle test holds for counter-clockwise corners.
        if (turn < 0) std::swap(b, c);
        bool empty = true, on_circle = false;
        for (const Site& d : sites) {
          // A corner gives exactly zero and would pass for a tie.
          if (d == a || d == b || d == c) continue;
          const int64_t side = circle_side(a, b, c, d);
          empty = empty && side <= 0;
          on_circle = on_circle || side == 0;
        }
        // A tie matters just on an otherwise empty circle; with a site inside, the triple is no
        // Delaunay triangle anyway.
        if (empty && on_circle) return std::nullopt;
        if (empty) triangles.insert({a, b, c});
      }
    }
  }
  return triangles;
}

// The sites joined to `centre` by an edge, from the triangles around it.
std::set<Site> neighbours_in(const std::set<std::set<Site>>& triangles, Site centre) {
  std::set<Site> around;
  for (const std::set<Site>& triangle : triangles) {
    if (triangle.contains(centre)) around.insert(triangle.begin(), triangle.end());
  }
  around.erase(centre);
  return around;
}

// The same from the triangulation: the finite vertices of the triangles around the vertex, found
// by turning from one to the next across their edges through it.
std::set<Site> neighbours_in(const Triangulation& tin, const Sites& sites, TINvertex centre) {
  const auto has_centre = [&](uint32_t t) {
    return std::ranges::count(corners_of(tin, t), centre);
  };
  // The search ends because callers pass vertices taken from the triangles; a duplicate left out
  // of the mesh would run past the end.
  uint32_t start = 0;
  while (!has_centre(start)) ++start;
  std::set<Site> around;
  uint32_t triangle = start;
  do {
    const Corners corners = corners_of(tin, triangle);
    const auto at = static_cast<uint32_t>(std::ranges::find(corners, centre) - corners.begin());
    for (const TINvertex v : corners) {
      if (v != centre && v != kInfinite) around.insert(sites[v]);
    }
    // Crosses the edge between the centre and the corner before it, turning the same way each
    // time.
    triangle = tin.opposite(TINcorner(triangle, at).next()).triangle();
  } while (triangle != start);
  return around;
}

// Every vertex's ring, and so every two-ring, agrees with brute force; so does the ring of the
// origin once it is inserted, in both ways of flushing, in the order that a measurement reads.
TEST(Triangulation, RingsAgreeWithBruteForce) {
  std::mt19937 random(4);
  const auto between = [&](int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(random);
  };
  const std::pair<const char*, std::function<Site(int64_t)>> kinds[] = {
      {"scattered",
       [&](int64_t) {
         return Site{between(-999, 999), between(-999, 999)};
       }},
      {"with duplicates",
       [&](int64_t) {
         return Site{between(-40, 40), between(-40, 40)};
       }},
      {"mostly in line",
       [&](int64_t i) {
         return i % 5 == 0 ? Site{between(-50, 50), between(-50, 50)} : Site{between(-50, 50), 7};
       }},
  };
  Triangulation tin, part;
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
      Sites sites;
      for (int64_t i = 0; i < 24; ++i) {
        const Site site = make(i);
        // Leaves the origin free, so that inserting it later makes a new vertex.
        if (site != Site{}) sites.push_back(site);
      }
      std::optional<std::set<std::set<Site>>> expected = brute_force_delaunay(sites);
      if (!expected) continue;
      ASSERT_TRUE(build(tin, sites));
      const std::set<Site> distinct(sites.begin(), sites.end());
      std::set<TINvertex> vertices;
      for (uint32_t t = 0; t < tin.triangle_count(); ++t) {
        for (const TINvertex v : corners_of(tin, t)) {
          if (v != kInfinite) vertices.insert(v);
        }
      }
      ASSERT_EQ(vertices.size(), distinct.size());
      for (const TINvertex v : vertices) {
        ASSERT_EQ(neighbours_in(tin, sites, v), neighbours_in(*expected, sites[v])) << round;
      }

      Sites with_origin = sites;
      with_origin.push_back({});
      expected = brute_force_delaunay(with_origin);
      if (!expected) continue;
      for (const auto flush :
           {&Triangulation::TINflush_queue, &Triangulation::TINflush_around_origin}) {
        const std::vector<TINvertex> ring =
            ring_of_origin(flush == &Triangulation::TINflush_queue ? tin : part, sites, flush);
        // The infinite vertex has no site to look up below.
        if (std::ranges::find(ring, kInfinite) != ring.end()) continue;  // Not surrounded.
        std::set<Site> ring_sites;
        for (size_t i = 0; i < ring.size(); ++i) {
          const Site here = sites[ring[i]], after = sites[ring[(i + 1) % ring.size()]];
          ring_sites.insert(here);
          ASSERT_TRUE(expected->contains({Site{}, here, after})) << round;
        }
        // The triangles above show that no neighbour is wrong, this that none is missing.
        ASSERT_EQ(ring_sites, neighbours_in(*expected, Site{})) << round;
        ++compared;
      }
    }
    // Guards against skipping nearly everything; each kind allows up to 120 comparisons, two per
    // round.
    EXPECT_GT(compared, 40) << compared;
  }
}

TEST(Triangulation, LeavesOutWhatItCannotUse) {
  Triangulation tin;
  EXPECT_FALSE(build(tin, {{0, 0}, {1, 1}}));
  EXPECT_FALSE(build(tin, {{0, 0}, {1, 1}, {1, 1}, {5, 5}}));

  ASSERT_TRUE(build(tin, {{0, 0}, {9, 0}, {0, 9}}, /*hull_only=*/true));
  const auto before = triangles_of(tin);
  // Refused in turn: a duplicate, a position that is not finite, and a point inside the hull of a
  // triangulation that keeps the hull alone. None may change the triangles.
  EXPECT_FALSE(tin.TINinsert_point(9, 0));
  EXPECT_FALSE(tin.TINinsert_point(INFINITY, 0));
  EXPECT_FALSE(tin.TINinsert_point(1, 1));
  EXPECT_EQ(triangles_of(tin), before);
  EXPECT_TRUE(tin.TINinsert_point(20, 20));
}

TEST(Triangulation, GivesUpAfterTenThousandPointsInLine) {
  Triangulation tin;
  for (int i = 1; i < 10'000; ++i) ASSERT_TRUE(tin.TINqueue_point(static_cast<float>(i), 0));
  // The ten-thousandth point is in line too, which makes the queue give up.
  EXPECT_EQ(messages_of([&] { EXPECT_FALSE(tin.TINqueue_point(0, 0)); }),
            "ERROR: cannot find triangle in first 10000 points.\n");
  EXPECT_FALSE(tin.TINflush_queue());
}

TEST(Triangulation, ShufflesALongQueueAndOutlastsALongWalk) {
  Sites ladder;
  // Two rows of 5,300 sites, 4 apart, ending at x = 21,196.
  for (int64_t i = 0; i < 10'600; ++i) ladder.push_back({i / 2 * 4, i % 2 * 4});
  ProcessRandom::seed(ProcessRandom::kInitialState);
  Triangulation tin;
  ASSERT_TRUE(build(tin, ladder));
  // Building must have drawn exactly three numbers.
  EXPECT_EQ(ProcessRandom::draw(), 26500u) << "the fourth number of the sequence";
  ASSERT_NO_FATAL_FAILURE(expect_sound_mesh(tin, ladder));

  // Starting in the last square, the lookups near x = 0 must cross nearly the whole ladder. They
  // cover an inner point, a site, an edge and a place outside.
  const uint32_t far_end = tin.TINfind_containing_triangle(21'195, 2);
  for (const Site& p : Sites{{1, 2}, {4, 4}, {4, 1}, {-1, 2}})
    expect_found(tin, ladder, p, far_end);
}

}  // namespace
}  // namespace quorvel
