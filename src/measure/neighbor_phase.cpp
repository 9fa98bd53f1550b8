/*
 * Turns a sample and the points gathered around it into a fitted plane and a check point, or into
 * a count under the reason it was skipped. `gather` fills `block_`; `measure` then picks
 * neighbours from it, by distance alone or by a ring in a triangulation, and fits the plane
 * through them. Vertices are relative to the sample, so the sample is the origin throughout. The
 * scratch vectors and the triangulation are refilled for each sample, so the block must be
 * gathered anew before every call of `measure`.
 */
#include "measure/neighbor_phase.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "measure/ring_collectors.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {
namespace {

// Room for the triangles beyond the two for each point that a triangulation needs.
constexpr size_t kSpareTinPoints = 50;

const char* ring_name(NeighborMode mode) { return is_two_ring(mode) ? "two" : "one"; }

// What is said of a sample that a plane test refused, by the test. Each text takes the test's
// threshold last, which the first does not print.
struct PlaneSkip {
  const char* sample_warning;
  const char* summary_warning;
};
// Indexed by the numeric value of `FitResult`, as is `Skips::by_plane`, so the order and the count
// of the entries must follow that enumeration. Entry 0 is never printed by the summary, which
// starts at 1.
constexpr std::array<PlaneSkip, 5> kPlaneSkips{{
    {"", ""},
    {"WARNING: skipped sample %u at cell (%d %d) because of negative eigen values.\n",
     "WARNING: skipped %u samples because of negative eigen values.\n"},
    {"WARNING: skipped sample %u at cell (%d %d) because smallest eigen value bigger than %g.\n",
     "WARNING: skipped %u samples because smallest eigen value bigger than %g.\n"},
    {"WARNING: skipped sample %u at cell (%d %d) because other eigen value smaller than %g.\n",
     "WARNING: skipped %u samples because other eigen value smaller than %g.\n"},
    {"WARNING: skipped sample %u at cell (%d %d) because smallest over sum eigen ratio bigger "
     "than %g.\n",
     "WARNING: skipped %u samples because smallest over sum eigen ratio bigger than %g.\n"},
}};

}  // namespace

// `options` is held by reference as well, so it too must outlive the phase.
NeighborPhase::NeighborPhase(const MeasureOptions& options, ResultFile& result_file,
                             size_t decoded_points)
    : options_(options),
      neighbors_min_(options.neighbors_min),
      neighbors_max_(options.neighbors_max),
      result_file_(result_file),
      decoded_(decoded_points) {
  const NeighborMode mode = options.neighbor_mode;
  if (is_two_ring(mode)) {
    // A limit beyond a quarter of the range stays the largest, rather than wrapping to a small one.
    const auto four_times = [](uint32_t limit) {
      // 1073741823 still gives 4294967292, while 1073741824 would wrap to 0 and gives UINT32_MAX
      // instead.
      return limit > UINT32_MAX / 4 ? UINT32_MAX : limit * 4;
    };
    // Both limits are multiplied before the message below, which therefore prints the ones in
    // force: 16 and 64 become 64 and 256.
    neighbors_min_ = four_times(neighbors_min_);
    neighbors_max_ = four_times(neighbors_max_);
  }
  if (options.verbose) {
    if (mode == NeighborMode::kNearest) {
      report("computing %u nearest neighbors ... \n", options.nearest);
    } else {
      const bool voronoi =
          mode == NeighborMode::kOneRingVoronoi || mode == NeighborMode::kTwoRingVoronoi;
      report("computing %s%s-ring %s neighbors from min %u but max %u nearest points ...\n",
             "full ", ring_name(mode), voronoi ? "Voronoi" : "Delaunay", neighbors_min_,
             neighbors_max_);
    }
  }
  constexpr size_t kFirstCapacity = 1024;
  block_.points.reserve(kFirstCapacity);
}

// The block copies the points, so it does not depend on what `decoded_` does with the cell
// afterwards.
void NeighborPhase::gather(const TLQaccumulator& cell) { block_.add(decoded_.get(cell)); }

void NeighborPhase::measure(const Sample& sample, const LASscaleOffset& scaling,
                            FlightlinePair flightlines) {
  // Set once the triangulation has failed for good. Later calls then change nothing, not even the
  // sample number.
  if (ended_) return;
  if (select_neighbors(sample, scaling)) finish_sample(sample, scaling, flightlines);
  // Skipped samples count too. The step comes last because the messages, the details and the
  // neighbour file name all use the number of the current sample.
  ++samples_;
}

// Leaves three parallel views of the neighbours: `entries_` and the vertex arrays share an index,
// and `ring_` lists the indices that are copied to `selected_` and `selected_raw_`.
bool NeighborPhase::select_neighbors(const Sample& sample, const LASscaleOffset& scaling) {
  size_t count = block_.points.size();
  const bool nearest = options_.neighbor_mode == NeighborMode::kNearest;
  const size_t most = nearest ? options_.nearest : neighbors_max_;
  // In a ring mode, a sample with more points than the maximum keeps the nearest of them and is
  // never too few, even where the minimum lies above the maximum.
  const bool too_few = count < neighbors_min_ && (nearest || count <= most);
  // With a minimum of 10, a maximum of 5 and 7 points, a ring mode goes on with the nearest 5;
  // with the same minimum, the nearest mode skips the sample.
  if (too_few) {
    ++skipped_.few;
    if (options_.very_verbose) {
      report("WARNING: skipped sample %u at cell (%d %d) because it has only %zu neighbors.\n",
             samples_, sample.col, sample.row, count);
    }
    return false;
  }
  // Only a surplus is put in order of distance. Otherwise the entries stay in the order of the
  // block, and that order also numbers the vertices and sets the order in which they are queued
  // for the triangulation.
  if (count > most) {
    count = most;
    nearest_.select(sample.raw, block_, count, entries_);
  } else {
    entries_.clear();
    for (const RawPoint& point : block_.points) entries_.push_back(entry_of(sample.raw, point));
  }
  const Triple scale = scaling.scale_factors();
  vertex_x_.resize(count + 1);
  vertex_y_.resize(count + 1);
  vertex_z_.resize(count + 1);
  for (size_t i = 0; i < count; ++i) {
    const std::array<int64_t, 3>& d = entries_[i].d;
    // The offset cancels out in a difference, and the product is formed in double before it is
    // narrowed, so a float holds small values here rather than world coordinates. A raw difference
    // of 150 at a scale of 0.01 becomes 1.5.
    vertex_x_[i] = static_cast<float>(static_cast<double>(d[0]) * scale[kX]);
    vertex_y_[i] = static_cast<float>(static_cast<double>(d[1]) * scale[kY]);
    vertex_z_[i] = static_cast<float>(static_cast<double>(d[2]) * scale[kZ]);
  }
  // The sample itself is the vertex after the last entry, at the origin.
  vertex_x_[count] = vertex_y_[count] = vertex_z_[count] = 0;

  ring_.clear();
  if (nearest) {
    for (size_t i = 0; i < count; ++i) ring_.push_back(static_cast<TINvertex>(i));
  } else if (!select_from_triangulation(sample, count)) {
    return false;
  }
  selected_.clear();
  selected_raw_.clear();
  // `entries_` has no element for the sample, so the ring must hold indices below `count` only.
  for (const TINvertex vertex : ring_) {
    selected_.push_back({vertex_x_[vertex], vertex_y_[vertex], vertex_z_[vertex]});
    selected_raw_.push_back(entries_[vertex].d);
  }
  return true;
}

// Finds the ring in the xy plane alone, as z takes no part. False means either a skip that has
// been counted here or the end of the measurement, which counts none.
bool NeighborPhase::select_from_triangulation(const Sample& sample, size_t count) {
  const NeighborMode mode = options_.neighbor_mode;
  const bool voronoi =
      mode == NeighborMode::kOneRingVoronoi || mode == NeighborMode::kTwoRingVoronoi;
  const auto sample_vertex = static_cast<TINvertex>(count);

  tin_.TINclean(count + kSpareTinPoints);
  for (size_t i = 0; i < count; ++i) {
    if (!tin_.TINqueue_point(vertex_x_[i], vertex_y_[i])) {
      // The triangulation has said that it found no first triangle: the measurement ends failed.
      ended_ = failed_ = true;
      return false;
    }
  }
  // Only the one-ring of an inserted sample may leave out the points that cannot touch it.
  const bool triangulated =
      mode == NeighborMode::kOneRingVoronoi ? tin_.TINflush_around_origin() : tin_.TINflush_queue();
  uint32_t located = 0;
  if (triangulated) {
    // The insertion must stand before the test of `very_verbose`: the other way round, the sample
    // would join the triangulation only when messages are wanted. A sample that coincides with a
    // neighbour is reported but not skipped here.
    if (voronoi && !tin_.TINinsert_point(0, 0) && options_.very_verbose) {
      report("sample point %u is xy-identical to one of its %zu neighbors.\n", samples_, count);
    }
    // The Delaunay modes never insert the sample and search from the triangle that contains its
    // place.
    located = tin_.TINfind_containing_triangle(0, 0);
  }
  // An infinite triangle means that the sample lies outside the hull of its neighbours. A failed
  // triangulation is counted under the same reason, and `located` is not looked at then.
  if (!triangulated || tin_.is_infinite(located)) {
    ++skipped_.open;
    if (options_.very_verbose) {
      report(
          "WARNING: skipped sample %u at cell (%d %d) because the %zu neighbors don't surround it "
          "on all sides.\n",
          samples_, sample.col, sample.row, count);
    }
    return false;
  }

  visited_.assign(count + 1, 0);
  RingSearch search{tin_, vertex_x_, vertex_y_, visited_, ring_, ring_triangles_};
  bool complete = false;
  switch (mode) {
    case NeighborMode::kOneRingVoronoi:
      complete = get_one_ring_voronoi(search, located, sample_vertex);
      break;
    case NeighborMode::kTwoRingVoronoi:
      complete = get_two_ring_voronoi(search, located, sample_vertex);
      break;
    case NeighborMode::kOneRingDelaunay: complete = get_one_ring_delaunay(search, located); break;
    case NeighborMode::kTwoRingDelaunay: complete = get_two_ring_delaunay(search, located); break;
    // `select_neighbors` fills the ring itself in this mode and does not come here.
    case NeighborMode::kNearest: break;
  }
  if (complete) return true;
  ++skipped_.ring;
  if (options_.very_verbose) {
    report(
        "WARNING: skipped sample %u at cell (%d %d) because voronoi %s-ring not full in TIN of %zu "
        "neighbors.\n",
        samples_, sample.col, sample.row, ring_name(mode), count);
  }
  return false;
}

void NeighborPhase::finish_sample(const Sample& sample, const LASscaleOffset& scaling,
                                  FlightlinePair flightlines) {
  const bool details = options_.shows_details_of(samples_);
  if (details) print_details(sample, scaling);
  const PlaneTests tests{options_.eigen_ratio, options_.small_eigen_max, options_.other_eigen_min};
  Plane plane;
  // Neighbours that span no plane never reach the fit, so they keep this value and are counted and
  // reported with the negative eigen values.
  FitResult result = FitResult::kNegative;
  // Tested on the raw integer differences, which carry none of the rounding of the scaled floats.
  if (spans_plane(selected_raw_)) {
    result = fit_plane(selected_, tests, plane, details ? stdout : nullptr);
  } else if (details) {
    std::fputs("ERROR: the neighbors span no plane. skipping ...\n", stdout);
  }
  if (result != FitResult::kAccepted) {
    const size_t test = static_cast<size_t>(result);
    ++skipped_.by_plane[test];
    if (options_.very_verbose) {
      report(kPlaneSkips[test].sample_warning, samples_, sample.col, sample.row,
             plane_threshold(result));
    }
    return;
  }

  if (details && options_.neighbor_file_base) write_neighbor_file(sample, scaling);
  result_file_.write_check_point(sample.raw, scaling, flightlines, plane, selected_.size());
  ++check_points_;
  distance_sum_ += plane.distance;
}

Triple NeighborPhase::world_of_neighbor(const Sample& sample, const LASscaleOffset& scaling,
                                        const Float3& neighbor) const {
  Triple world{};
  for (const Axis axis : kAxes) {
    // The neighbour is relative to the sample, so the two are added first and the large offset
    // last; regrouping the sum could change the last digits. With an offset of 1000, a raw 12345
    // at 0.01 and a neighbour at 1.5, this gives 1124.95.
    world[axis] =
        scaling.offset(axis) + (sample.raw[axis] * scaling.scale_factor(axis) + neighbor[axis]);
  }
  return world;
}

void NeighborPhase::print_details(const Sample& sample, const LASscaleOffset& scaling) const {
  // Printed before the fit, so the second number is the one the check point gets if the plane is
  // accepted.
  std::printf("\nevaluating sample %u to become check point %u:\n", samples_, check_points_);
  std::printf("%.2f %.2f %.2f\n", scaling.to_world(kX, sample.raw[0]),
              scaling.to_world(kY, sample.raw[1]), scaling.to_world(kZ, sample.raw[2]));
  // The Voronoi neighbours are called "nearest" here, as this line has always called them in both
  // ring modes: they are chosen from the nearest points gathered, and the details are read by
  // people and scripts that know the line so. Only the Delaunay modes name their kind.
  const char* kind = "nearest";
  if (options_.neighbor_mode == NeighborMode::kOneRingDelaunay) kind = "Delaunay";
  if (options_.neighbor_mode == NeighborMode::kTwoRingDelaunay) kind = "two-ring Delaunay";
  std::printf("has %zu %s neighbors:\n", selected_.size(), kind);
  for (const Float3& neighbor : selected_) {
    const Triple world = world_of_neighbor(sample, scaling, neighbor);
    std::printf("%.2f %.2f %.2f\n", world[kX], world[kY], world[kZ]);
  }
}

// A file that cannot be opened is passed over, as these files only illustrate the details, after a
// warning for the first; one that fails while it is written fails the run, as every output does.
void NeighborPhase::write_neighbor_file(const Sample& sample, const LASscaleOffset& scaling) {
  const std::string name = options_.neighbor_file_name(samples_);
  const std::unique_ptr<FileByteStreamOut> file = FileByteStreamOut::open(name);
  if (!file) {
    if (!std::exchange(neighbor_file_refused_, true)) {
      report("WARNING: cannot open output file '%s'.\n", name.c_str());
    }
    return;
  }
  // The last column tells the sample, 8, from its neighbours, 1.
  file->print("%.2f %.2f %.2f 8\n", scaling.to_world(kX, sample.raw[0]),
              scaling.to_world(kY, sample.raw[1]), scaling.to_world(kZ, sample.raw[2]));
  for (const Float3& neighbor : selected_) {
    const Triple world = world_of_neighbor(sample, scaling, neighbor);
    file->print("%.2f %.2f %.2f 1\n", world[kX], world[kY], world[kZ]);
  }
  // `ended_` stays unset, so the remaining samples are still measured although the run will end
  // failed.
  if (!file->close()) failed_ = true;
}

double NeighborPhase::plane_threshold(FitResult result) const {
  switch (result) {
    case FitResult::kSmallMax: return options_.small_eigen_max;
    case FitResult::kOtherMin: return options_.other_eigen_min;
    case FitResult::kRatio: return options_.eigen_ratio;
    case FitResult::kAccepted:
    case FitResult::kNegative: break;
  }
  // These results have no threshold, and the text for negative eigen values prints none.
  return 0;
}

void NeighborPhase::print_summary(double seconds) const {
  if (!options_.verbose) return;
  const uint32_t samples = samples_, points = check_points_;
  if (points < samples) report("\n");
  const auto warn = [](uint32_t count, const char* format, auto... values) {
    // The count always goes first, and a reason that never occurred prints nothing.
    if (count != 0) report(format, count, values...);
  };
  warn(skipped_.few, "WARNING: skipped %u samples because not enough neighbors.\n");
  warn(skipped_.open, "WARNING: skipped %u samples due to lack of neighbors on all sides.\n");
  warn(skipped_.ring,
       "WARNING: skipped %u samples due to incomplete %s-ring of Voronoi neighbors.\n",
       ring_name(options_.neighbor_mode));
  for (size_t test = 1; test < kPlaneSkips.size(); ++test) {
    warn(skipped_.by_plane[test], kPlaneSkips[test].summary_warning,
         plane_threshold(static_cast<FitResult>(test)));
  }
  // Without check points the average is given as 0 instead of dividing by zero.
  const double average = points == 0 ? 0 : distance_sum_ / points;
  report(
      "\ntook %g sec. computed distances to planar neighbors for %u check\npoint%s of the %u "
      "sample%s. average was %g.\n",
      seconds, points, points > 1 ? "s" : "", samples, samples > 1 ? "s" : "", average);
}

}  // namespace quorvel
