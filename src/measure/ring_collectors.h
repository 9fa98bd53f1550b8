#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/triangulation/triangulation.h"

namespace quorvel {

// Gathers the vertices around the sample in a triangulation of its neighbours. Vertices count as
// in the triangulation: the neighbours first, then the sample, which is at (0, 0). `visited` has
// an entry for each vertex, and a collector sets the entries of the vertices that it takes.
//
// Each collector answers false, with `ring` empty, when its rings reach the infinite vertex: a
// sample on the hull has no complete ring.
struct RingSearch {
  const Triangulation& tin;
  std::span<const float> x;  // Of each vertex.
  std::span<const float> y;
  std::span<uint8_t> visited;
  std::vector<TINvertex>& ring;
  std::vector<TINcorner>& ring_triangles;  // Scratch space of the two-ring collectors.
};

// `located` holds the sample, or the neighbour that stands where it stands, at a corner. That
// neighbour comes first; then the vertices joined to it, once around.
bool get_one_ring_voronoi(RingSearch& search, uint32_t located, TINvertex sample);
// And the vertices joined to those, each once.
bool get_two_ring_voronoi(RingSearch& search, uint32_t located, TINvertex sample);
// The two Delaunay collectors serve the modes that no option selects (see `NeighborMode`).
// `located` contains the sample: its corners, and the vertices joined to them.
bool get_one_ring_delaunay(RingSearch& search, uint32_t located);
// And the vertices joined to those, once for each vertex of the ring they are joined to.
bool get_two_ring_delaunay(RingSearch& search, uint32_t located);

}  // namespace quorvel
