#include "measure/ring_collectors.h"

#include <optional>

namespace quorvel {
namespace {

// Around the vertex at corner (start + 2) of its triangle, one triangle at a time. Each step lands
// on the corner that holds the next vertex around it; the last step returns to the start.
template <class Visit>
bool rotate_around(const Triangulation& tin, TINcorner start, Visit&& visit) {
  TINcorner corner = start;
  do {
    corner = tin.opposite(corner.next());
    if (!visit(corner)) return false;
  } while (corner.triangle() != start.triangle());
  return true;
}

// The other way around the vertex at corner (reference + 1), beginning with the reference's own
// corner, until the vertex read is `stop` or, without one, the reference comes round again.
template <class Visit>
bool rotate_back(const Triangulation& tin, TINcorner reference, std::optional<TINvertex> stop,
                 Visit&& visit) {
  TINcorner corner = reference;
  do {
    if (stop && tin.vertex(corner) == *stop) return true;
    if (!visit(corner)) return false;
    corner = tin.opposite(corner.previous());
  } while (stop || corner != reference);
  return true;
}

bool incomplete(RingSearch& search) {
  search.ring.clear();
  return false;
}

// The one-ring of the sample; with `keep_triangles` also the references that lead to the second.
bool walk_first_ring(RingSearch& search, uint32_t located, TINvertex sample, bool keep_triangles) {
  const Triangulation& tin = search.tin;
  std::optional<uint32_t> centre_corner;
  for (uint32_t corner = 0; corner < 3 && !centre_corner; ++corner) {
    const TINvertex vertex = tin.vertex({located, corner});
    if (search.x[vertex] == 0.0F && search.y[vertex] == 0.0F) centre_corner = corner;
  }
  if (!centre_corner) return incomplete(search);
  const TINvertex centre = tin.vertex({located, *centre_corner});
  if (centre != sample) search.ring.push_back(centre);
  if (keep_triangles) search.visited[centre] = 1;

  const bool complete =
      rotate_around(tin, TINcorner(located, *centre_corner).next(), [&](TINcorner corner) {
        const TINvertex vertex = tin.vertex(corner);
        if (vertex == Triangulation::kInfinite) return false;
        search.ring.push_back(vertex);
        if (keep_triangles) {
          search.visited[vertex] = 1;
          search.ring_triangles.push_back(tin.opposite(corner));
        }
        return true;
      });
  return complete || incomplete(search);
}

// Appends the vertex unless it was taken; with `mark`, takes it.
bool take_new(RingSearch& search, TINvertex vertex, bool mark) {
  if (vertex == Triangulation::kInfinite) return false;
  if (search.visited[vertex] == 0) {
    search.ring.push_back(vertex);
    if (mark) search.visited[vertex] = 1;
  }
  return true;
}

}  // namespace

bool get_one_ring_voronoi(RingSearch& search, uint32_t located, TINvertex sample) {
  return walk_first_ring(search, located, sample, false);
}

bool get_two_ring_voronoi(RingSearch& search, uint32_t located, TINvertex sample) {
  search.ring_triangles.clear();
  if (!walk_first_ring(search, located, sample, true)) return false;
  for (const TINcorner reference : search.ring_triangles) {
    if (!rotate_around(search.tin, reference.next(), [&](TINcorner corner) {
          return take_new(search, search.tin.vertex(corner), true);
        })) {
      return incomplete(search);
    }
  }
  return true;
}

bool get_one_ring_delaunay(RingSearch& search, uint32_t located) {
  const Triangulation& tin = search.tin;
  for (uint32_t corner = 0; corner < 3; ++corner)
    take_new(search, tin.vertex({located, corner}), true);
  for (uint32_t i = 0; i < 3; ++i) {
    const TINcorner reference = tin.opposite({located, i});
    if (!rotate_back(tin, reference, tin.vertex({located, i}), [&](TINcorner corner) {
          return take_new(search, tin.vertex(corner), true);
        })) {
      return incomplete(search);
    }
  }
  return true;
}

bool get_two_ring_delaunay(RingSearch& search, uint32_t located) {
  const Triangulation& tin = search.tin;
  search.ring_triangles.clear();
  for (uint32_t corner = 0; corner < 3; ++corner)
    take_new(search, tin.vertex({located, corner}), true);
  for (uint32_t i = 0; i < 3; ++i) {
    const TINcorner reference = tin.opposite({located, i});
    if (!rotate_back(tin, reference, tin.vertex({located, i}), [&](TINcorner corner) {
          if (!take_new(search, tin.vertex(corner), true)) return false;
          search.ring_triangles.push_back(tin.opposite(corner.next()));
          return true;
        })) {
      return incomplete(search);
    }
  }
  for (const TINcorner reference : search.ring_triangles) {
    if (!rotate_back(tin, reference, std::nullopt, [&](TINcorner corner) {
          return take_new(search, tin.vertex(corner), false);
        })) {
      return incomplete(search);
    }
  }
  return true;
}

}  // namespace quorvel
