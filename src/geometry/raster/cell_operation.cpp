/*
 * Maps a word such as "elevation_max" to the functions that keep one statistic in a raster cell.
 * Each family is a struct of static members: kLayers lays out the cell, add takes in a point, get
 * reads the answer, and some have set. cell_operation_for picks a family by substrings, and
 * operation packs its members into a CellOperation. A cell of zeros is an empty one for each
 * family, told by a mask bit or a count, which is what lets clear work without knowing the family.
 * When add returns false, the cell is as it was. RasterState gathers value ranges and overflows
 * across cells.
 */
#include "geometry/raster/cell_operation.h"

#include <bit>
#include <cmath>
#include <initializer_list>

#include "platform/text.h"
#include "point/random.h"
#include "point/rounding.h"

namespace quorvel {

// Zeroes the layers and tells whether anything but zeros was there. A layer of 0 bits marks the
// end of those in use.
bool RasterCell::clear() {
  bool changed = false;
  for (size_t layer = 0; layer < layers_.size() && layers_[layer].bits != 0; ++layer) {
    // A field narrower than a byte cannot be cleared through a byte address without touching its
    // neighbours.
    if (layers_[layer].bits < 8) {
      changed |= small(layer) != 0;
      put_small(layer, 0);
      continue;
    }
    uint8_t* bytes = address(layer, 0, 0);
    for (size_t b = 0; b < layers_[layer].bits / 8U; ++b) {
      changed |= bytes[b] != 0;
      bytes[b] = 0;
    }
  }
  return changed;
}

namespace {

constexpr RasterLayer kMask{1, false};

template <class T>
constexpr RasterLayer layer_of() {
  return {static_cast<uint8_t>(8 * sizeof(T)), false};
}

// Rounds half away from zero into a cell's 32-bit answer.
uint32_t rounded(double value) { return static_cast<uint32_t>(round_clamped<int32_t>(value)); }

// As a 32-bit answer, sign-extended.
template <class T>
uint32_t answer(T value) {
  // The step through int32_t keeps the sign: an int8_t of -5 becomes 0xFFFFFFFB, which a reader
  // casts back to -5. A uint16_t of 65535 stays 65535.
  return static_cast<uint32_t>(static_cast<int32_t>(value));
}

// What a family of operations takes from a point.
struct Elevation {
  // The raw integer Z, so the extremes, means and ranges made from it are in raw steps, not in
  // world units.
  static int32_t of(const LASpointRecord& p) { return p.Z; }
};
struct Intensity {
  static int32_t of(const LASpointRecord& p) { return p.intensity; }
};
struct ScanAngle {
  static int32_t of(const LASpointRecord& p) { return p.scan_angle_rank; }
};
struct AbsoluteScanAngle {
  static int32_t of(const LASpointRecord& p) { return std::abs(p.scan_angle_rank); }
};
struct UserData {
  static int32_t of(const LASpointRecord& p) { return p.user_data; }
};
struct PointSource {
  static int32_t of(const LASpointRecord& p) { return p.point_source_ID; }
};
struct Returns {
  static int32_t of(const LASpointRecord& p) { return p.number_of_returns; }
};
struct TenTimesReturns {
  // The factor saves one decimal when the deviation is rounded to a whole number: pulses of 1 and
  // 2 returns deviate by 0.707, which becomes 7 instead of 1.
  static int32_t of(const LASpointRecord& p) { return 10 * p.number_of_returns; }
};

// Bit 1: the last return of its pulse; bit 0: the first.
uint32_t return_type_of(const LASpointRecord& p) {
  // A single return gives 3, the first of three 1, the middle one 0 and the last 2. The
  // inequalities also place odd numbers: return 0 counts as a first one.
  return (p.return_number >= p.number_of_returns ? 2U : 0U) | (p.return_number <= 1 ? 1U : 0U);
}

// The lowest or highest value, in a layer of T beside a mask.
template <class Source, class T, bool kHighest>
struct Extreme {
  static constexpr RasterLayers kLayers{layer_of<T>(), kMask};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    const auto value = static_cast<T>(Source::of(point));
    // The mask decides, since a kept value of 0 looks like a cleared layer.
    if (cell.small(1) == 0) {
      cell.put_small(1, 1);
      cell.put<T>(0, value);
      state.widen_range(value);
      return true;
    }
    const T kept = cell.get<T>(0);
    // A tie keeps the earlier value and reports no change.
    if (kHighest ? value <= kept : value >= kept) return false;
    cell.put<T>(0, value);
    // The state hears of each value when it is kept, including those that a later point replaces.
    state.widen_range(value);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.small(1) == 0) return std::nullopt;
    return answer(cell.get<T>(0));
  }
};

// The lowest and the highest value, each in a layer of T, beside a mask.
template <class Source, class T>
struct Range {
  static constexpr RasterLayers kLayers{layer_of<T>(), layer_of<T>(), kMask};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    const auto value = static_cast<T>(Source::of(point));
    if (cell.small(2) == 0) {
      cell.put_small(2, 1);
      cell.put<T>(0, value);
      // One point is both ends, so its range is 0 and there is no larger difference to report.
      cell.put<T>(1, value);
      return true;
    }
    const T low = cell.get<T>(0), high = cell.get<T>(1);
    // low is at most high, so a value cannot pass both ends at once and one test excludes the
    // other.
    if (value < low) {
      cell.put<T>(0, value);
    } else if (value > high) {
      cell.put<T>(1, value);
    } else {
      return false;
    }
    state.raise_max(int64_t{cell.get<T>(1)} - cell.get<T>(0));
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.small(2) == 0) return std::nullopt;
    // The difference is taken in 64 bits because two int32_t can lie further apart than an int32_t
    // holds: from -2000000000 to 2000000000 it is 4000000000, which still fits the unsigned
    // answer.
    return static_cast<uint32_t>(int64_t{cell.get<T>(1)} - cell.get<T>(0));
  }
};

// A cell with this many points takes no more. Its statistics stay as they are, and further points
// are tallied in overflow_count; counting on would wrap to 0 and make the cell look empty.
constexpr uint16_t kFullCount = 65535;

// The running mean as F32, with its U16 count in the second layer.
template <class Source>
struct Mean {
  static constexpr RasterLayers kLayers{layer_of<float>(), layer_of<uint16_t>()};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    const auto count = cell.get<uint16_t>(1);
    if (count == kFullCount) {
      ++state.overflow_count;
      return false;
    }
    const int32_t sample = Source::of(point);
    const double mean = cell.get<float>(0);
    const auto n = static_cast<uint16_t>(count + 1);
    cell.put<uint16_t>(1, n);
    // Samples 10, 20 and 60 give 10, then 10 + 10 / 2 = 15, then 15 + 45 / 3 = 30, without a sum
    // that could grow too large. The result is rounded to F32 at each step, and whole numbers
    // above 16777216 may lose their last units there.
    cell.put<float>(0, static_cast<float>(n == 1 ? sample : mean + (sample - mean) / n));
    // Samples are reported rather than means; the means lie between them.
    state.widen_range(sample);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.get<uint16_t>(1) == 0) return std::nullopt;
    return rounded(cell.get<float>(0));
  }
};

// The running mean and sum of squared deviations, as two F32, with a U16 count in the second
// layer (Welford 1962).
template <class Source>
struct Spread {
  static constexpr RasterLayers kLayers{RasterLayer{64, false}, layer_of<uint16_t>()};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    const auto count = cell.get<uint16_t>(1);
    if (count == kFullCount) {
      ++state.overflow_count;
      return false;
    }
    const double sample = Source::of(point);
    const auto n = static_cast<uint16_t>(count + 1);
    cell.put<uint16_t>(1, n);
    if (n == 1) {
      cell.put<float>(0, static_cast<float>(sample));
      // The last argument picks the second F32 of the 64-bit layer, the sum.
      cell.put<float>(0, 0.0F, 1);
      return true;
    }
    const double old_mean = cell.get<float>(0);
    const double mean = old_mean + (sample - old_mean) / n;
    // One factor uses the old mean and the other the new, so both are needed before anything is
    // stored. Samples 2, 4 and 9 give means 2, 3 and 5 and sums 0, 2 and 2 + 6 * 4 = 26, hence a
    // variance of 26 / 2 = 13.
    const double sum = cell.get<float>(0, 1) + (sample - old_mean) * (sample - mean);
    cell.put<float>(0, static_cast<float>(mean));
    cell.put<float>(0, static_cast<float>(sum), 1);
    // Reads the sum back as the stored F32, so that this agrees with what variance computes later.
    const double variance = cell.get<float>(0, 1) / (n - 1);
    // NOLINTNEXTLINE(bugprone-integer-division): the rule halves the maximum in integers
    if (state.track_range && variance > state.value_max / 2) {
      // The maximum is a smoothed estimate, not the largest variance seen. From 100, a variance of
      // 200 moves it to 90 + 20 = 110, and one of 60 moves it down to 96; one of 50 or less is
      // ignored.
      state.value_max = round_clamped<int32_t>(0.9 * state.value_max + 0.1 * variance);
    }
    return true;
  }
  static std::optional<double> variance(const RasterCell& cell) {
    const auto count = cell.get<uint16_t>(1);
    if (count == 0) return std::nullopt;
    // One point has no spread, and count - 1 would divide by zero.
    if (count == 1) return 0.0;
    return cell.get<float>(0, 1) / (count - 1.0);
  }
  // Negative or undefined roots count as 0.
  static uint32_t deviation(double variance) {
    const double root = std::sqrt(variance);
    return root > 0 ? rounded(root) : 0;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    const std::optional<double> v = variance(cell);
    if (!v) return std::nullopt;
    return deviation(*v);
  }
  // k = 0: the deviation, 1: the variance, 2: the mean (also of an empty cell), else the count.
  static std::optional<uint32_t> get_by_k(const RasterCell& cell, int k) {
    if (k == 2) return rounded(cell.get<float>(0));
    if (k == 0 || k == 1) {
      const std::optional<double> v = variance(cell);
      if (!v) return std::nullopt;
      if (k == 1) return *v > 0 ? rounded(*v) : 0;
      return deviation(*v);
    }
    const auto count = cell.get<uint16_t>(1);
    if (count == 0) return std::nullopt;
    return count;
  }
};

// Where a counter lives: a layer of T, or a field of 2 or 4 bits.
template <class T>
struct WideCount {
  static constexpr RasterLayer kLayer = layer_of<T>();
  static uint32_t load(const RasterCell& cell) { return cell.get<T>(0); }
  // The cast loses nothing as long as the kMax of Counter fits T.
  static void store(RasterCell& cell, uint32_t value) { cell.put<T>(0, static_cast<T>(value)); }
};
template <uint8_t kBits>
struct NarrowCount {
  // The kMax that goes with this has to be the largest value of the field: 3 for 2 bits, 15 for 4.
  static constexpr RasterLayer kLayer{kBits, true};
  static uint32_t load(const RasterCell& cell) { return cell.small(0); }
  static void store(RasterCell& cell, uint32_t value) { cell.put_small(0, value); }
};

// A count that stops at its largest value.
template <class Store, uint32_t kMax>
struct Counter {
  static constexpr RasterLayers kLayers{Store::kLayer};

  static bool add(RasterCell& cell, const LASpointRecord& /*point*/, RasterState& state) {
    const uint32_t count = Store::load(cell);
    // Tested before adding, because one more would wrap the field to 0, which get reads as an
    // empty cell.
    if (count == kMax) {
      ++state.overflow_count;
      return false;
    }
    Store::store(cell, count + 1);
    state.raise_max(count + 1);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    const uint32_t count = Store::load(cell);
    if (count == 0) return std::nullopt;
    return count;
  }
  // Clips the value, so 300 becomes 255 in an 8-bit counter. Setting 0 makes the cell empty again.
  static bool set(RasterCell& cell, uint32_t value) {
    const uint32_t count = value < kMax ? value : kMax;
    if (Store::load(cell) == count) return false;
    Store::store(cell, count);
    return true;
  }
};

// Two counts of T side by side, halved together before either would overflow. The counter form
// counts single returns against first returns, the classification form one class against all
// others.
template <class T, bool kClassification>
struct Quotient {
  // The operator ~ promotes a narrow T to int and gives -1; the cast brings that back to 255 or
  // 65535.
  static constexpr uint32_t kMax = static_cast<T>(~T{0});
  static constexpr RasterLayers kLayers{RasterLayer{2 * (8 * sizeof(T)), false}};

  static void count(RasterCell& cell, size_t which, RasterState& state) {
    // Halving both keeps their ratio nearly the same: 255 and 101 become 127 and 50, and the full
    // one then goes on to 128. Here overflow_count tallies halvings, not lost points.
    if (cell.get<T>(0, which) == kMax) {
      cell.put<T>(0, static_cast<T>(cell.get<T>(0, 0) / 2), 0);
      cell.put<T>(0, static_cast<T>(cell.get<T>(0, 1) / 2), 1);
      ++state.overflow_count;
    }
    cell.put<T>(0, static_cast<T>(cell.get<T>(0, which) + 1), which);
  }
  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    if (kClassification) {
      // Slot 0 counts the chosen class and slot 1 the rest. quotient_class has to be in the state
      // before points are added, since counts already made cannot be sorted again.
      count(cell, point.classification == state.quotient_class ? 0 : 1, state);
      return true;
    }
    const bool single = point.number_of_returns == 1, first = point.return_number == 1;
    // A pulse's single return normally counts in both slots, which makes slot 0 a part of slot 1.
    if (single) count(cell, 0, state);
    if (first) count(cell, 1, state);
    return single || first;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    const uint64_t first = cell.get<T>(0, 0), second = cell.get<T>(0, 1);
    if (kClassification) {
      if (second == 0) return first == 0 ? std::nullopt : std::optional<uint32_t>(kMax);
      // The two counts exclude each other, so the whole is their sum: 30 points of the class and
      // 10 others give 30 * 255 / 40 = 191 in 8 bits.
      return static_cast<uint32_t>(first * kMax / (first + second));
    }
    if (first == 0 && second == 0) return std::nullopt;
    // Caps the answer at kMax when slot 0 has caught up with slot 1, and keeps a zero out of the
    // division below.
    if (second == 0 || first >= second) return kMax;
    // Slot 1 is the whole here: 10 single among 40 first returns give 10 * 255 / 40 = 63.
    return static_cast<uint32_t>(first * kMax / second);
  }
};

// The lowest Z with the first word of the current value at the time it was kept.
struct ElevationIndex {
  static constexpr RasterLayers kLayers{layer_of<int32_t>(), layer_of<int32_t>(), kMask};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    // Of points at the same lowest height, the first one stays, together with its word.
    if (cell.small(2) != 0 && point.Z >= cell.get<int32_t>(0)) return false;
    cell.put_small(2, 1);
    cell.put<int32_t>(0, point.Z);
    // The caller has to put the word that belongs to this point into the state before it calls
    // add.
    cell.put<int32_t>(1, state.current_value[0]);
    state.widen_range(point.Z);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int k) {
    if (cell.small(2) == 0) return std::nullopt;
    return answer(cell.get<int32_t>(k == 0 ? 0 : 1));
  }
};

// The return type of the lowest or highest point.
template <bool kHighest>
struct ReturnType {
  static constexpr RasterLayers kLayers{layer_of<int32_t>(), RasterLayer{2, false}, kMask};

  // The stored Z serves the comparison with later points; get answers with the return type alone.
  // At equal heights the earlier point stays.
  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    if (cell.small(2) != 0) {
      const int32_t kept = cell.get<int32_t>(0);
      if (kHighest ? point.Z <= kept : point.Z >= kept) return false;
    }
    cell.put_small(2, 1);
    cell.put<int32_t>(0, point.Z);
    cell.put_small(1, return_type_of(point));
    state.widen_range(point.Z);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.small(2) == 0) return std::nullopt;
    return cell.small(1);
  }
};

// The colour of the first point, as the low bytes of its red, green and blue.
struct Colour {
  static constexpr RasterLayers kLayers{RasterLayer{24, false}, kMask};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    if (cell.small(1) != 0) return false;
    cell.put_small(1, 1);
    for (size_t channel = 0; channel < 3; ++channel) {
      cell.put<uint8_t>(0, static_cast<uint8_t>(point.rgb[channel]), channel);
    }
    // get returns a value here because the mask was set above; with that line moved below, this
    // would dereference an empty optional.
    state.widen_range(static_cast<int32_t>(*get(cell, 0)));
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.small(1) == 0) return std::nullopt;
    // Red ends up in the highest of the three bytes: 255, 128 and 0 make 0xFF8000, or 16744448.
    return uint32_t{cell.get<uint8_t>(0, 0)} << 16 | uint32_t{cell.get<uint8_t>(0, 1)} << 8 |
           cell.get<uint8_t>(0, 2);
  }
};

// A single bit serves as both the mask and the answer.
struct Occupancy {
  static constexpr RasterLayers kLayers{kMask};

  static bool add(RasterCell& cell, const LASpointRecord& /*point*/, RasterState& /*state*/) {
    if (cell.small(0) != 0) return false;
    cell.put_small(0, 1);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.small(0) == 0) return std::nullopt;
    return 1;
  }
};

// The set of classes that occur, as bits of 32.
struct Variety {
  static constexpr RasterLayers kLayers{layer_of<uint32_t>()};

  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    // The shift needs a class from 0 to 31. Classes 2, 5 and 2 again make the set 4, then 36, and
    // the third point changes nothing; get then counts 2 bits.
    const uint32_t classes = cell.get<uint32_t>(0), bit = 1U << point.classification;
    if ((classes & bit) != 0) return false;
    cell.put<uint32_t>(0, classes | bit);
    state.raise_max(std::popcount(classes | bit));
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    const auto classes = cell.get<uint32_t>(0);
    if (classes == 0) return std::nullopt;
    return static_cast<uint32_t>(std::popcount(classes));
  }
};

// The first word of the current value, or one that was set.
struct Value {
  static constexpr RasterLayers kLayers{layer_of<int32_t>(), kMask};

  static bool add(RasterCell& cell, const LASpointRecord& /*point*/, RasterState& state) {
    state.widen_range(state.current_value[0]);
    return set(cell, static_cast<uint32_t>(state.current_value[0]));
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
    if (cell.small(1) == 0) return std::nullopt;
    return cell.get<uint32_t>(0);
  }
  static bool set(RasterCell& cell, uint32_t value) {
    // The mask is tested too, so that setting 0 in an empty cell counts as a change.
    if (cell.small(1) != 0 && cell.get<uint32_t>(0) == value) return false;
    cell.put_small(1, 1);
    cell.put<uint32_t>(0, value);
    return true;
  }
};

// The raw coordinates of one point of the cell, each point equally likely to be the one kept.
struct RandomPoint {
  static constexpr RasterLayers kLayers{RasterLayer{96, false}, layer_of<uint16_t>()};
  static constexpr uint16_t kSmallCount = 2046, kFull = 32767;

  static void keep(RasterCell& cell, const LASpointRecord& point) {
    cell.put<int32_t>(0, point.X, 0);
    cell.put<int32_t>(0, point.Y, 1);
    cell.put<int32_t>(0, point.Z, 2);
  }
  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& /*state*/) {
    const auto count = cell.get<uint16_t>(1);
    if (count == 0) {
      cell.put<uint16_t>(1, 1);
      keep(cell, point);
      return true;
    }
    // Drawn for each point after a cell's first, whether or not it is kept, so the sequence
    // depends on the order of the points.
    const uint32_t draw = ProcessRandom::draw();
    if (count == kFull) {
      // The count no longer grows, so from here on each new point has the fixed chance of 1 in
      // 32767 to replace the kept one.
      if (draw % kFull != 0) return false;
      keep(cell, point);
      return true;
    }
    // Point n replaces the kept one with a chance of 1 in n. For the third point that is 1/3, and
    // each of the first two remains with 1/2 * 2/3 = 1/3. The count goes up even when the kept
    // point stays, or later chances would be wrong.
    const auto n = static_cast<uint16_t>(count + 1);
    cell.put<uint16_t>(1, n);
    // Up to 2047 points the draw is taken without its lowest four bits.
    if ((count <= kSmallCount ? draw >> 4 : draw) % n == 0) keep(cell, point);
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int k) {
    // k picks X, Y or Z as 0, 1 or 2, in the order in which keep stores them.
    if (cell.get<uint16_t>(1) == 0 || k < 0 || k > 2) return std::nullopt;
    return cell.get<uint32_t>(0, static_cast<size_t>(k));
  }
};

// The count and the mean offsets of the points from the centre of their cell.
struct MeanOffset {
  static constexpr RasterLayers kLayers{RasterLayer{128, false}};

  // The first 32-bit word holds the count, and the words after it hold one F32 mean for each axis.
  static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
    const auto count = cell.get<uint32_t>(0);
    if (count == UINT32_MAX) {
      ++state.overflow_count;
      return false;
    }
    cell.put<uint32_t>(0, count + 1);
    for (const Axis axis : kAxes) {
      const double world = point.world(axis);
      // The subtraction is done before narrowing to F32. Around 500000 an F32 moves in steps of
      // 0.03125, while an offset within a cell is small enough to keep its fine digits.
      const auto offset = static_cast<float>(world - state.cell_centre(axis, world));
      const double mean = cell.get<float>(0, 1 + axis);
      cell.put<float>(
          0, count == 0 ? offset : static_cast<float>(mean + (offset - mean) / (count + 1.0)),
          1 + axis);
    }
    return true;
  }
  static std::optional<uint32_t> get(const RasterCell& cell, int k) {
    const auto count = cell.get<uint32_t>(0);
    if (count == 0 || k < 0 || k > 3) return std::nullopt;
    // For k from 0 to 2 the answer is the bit pattern of an F32, which the reader has to
    // reinterpret; k = 3 gives a plain integer.
    return k == 3 ? count : cell.get<uint32_t>(0, static_cast<size_t>(k) + 1);
  }
};

template <class Family>
CellOperation operation(std::optional<int32_t> reset_min = {},
                        std::optional<int32_t> reset_max = {}) {
  CellOperation result{Family::kLayers, &Family::add, &Family::get, nullptr, reset_min, reset_max};
  // Counter and Value have a set; for the other families the pointer stays null and has to be
  // tested before a call.
  if constexpr (requires { &Family::set; }) result.set = &Family::set;
  return result;
}

template <class Source>
CellOperation spread_by_k() {
  CellOperation result = operation<Spread<Source>>(0, 0);
  // Swaps the reader so that k selects the statistic. Spreads made by plain operation ignore k and
  // answer with the deviation.
  result.get = &Spread<Source>::get_by_k;
  return result;
}

bool has_any(std::string_view word, std::initializer_list<std::string_view> parts) {
  for (const std::string_view part : parts) {
    if (contains(word, part)) return true;
  }
  return false;
}

using Words = std::initializer_list<std::string_view>;
// These lists stay valid because they are variables at namespace scope: the array behind an
// initializer_list lives as long as the list it initialises, not as long as its copies.
const Words kLowest = {"lowest", "min"};
const Words kHighest = {"highest", "max"};
const Words kAverage = {"average", "avg", "mean"};
const Words kDeviation = {"stddev", "std"};

std::optional<CellOperation> counter_for(std::string_view word) {
  if (contains(word, "quotient")) {
    // Tested ahead of the plain counters, whose words may share the same "16bit".
    if (contains(word, "16bit")) return operation<Quotient<uint16_t, false>>(0, 65535);
    return operation<Quotient<uint8_t, false>>(0, 255);
  }
  if (contains(word, "16bit")) return operation<Counter<WideCount<uint16_t>, 65535>>(0);
  if (contains(word, "32bit")) return operation<Counter<WideCount<uint32_t>, UINT32_MAX>>(0);
  // Has to come after the test for "32bit", which contains "2bit" and would otherwise get a
  // counter that stops at 3.
  if (contains(word, "2bit")) return operation<Counter<NarrowCount<2>, 3>>(0);
  if (contains(word, "4bit")) return operation<Counter<NarrowCount<4>, 15>>(0);
  return operation<Counter<WideCount<uint8_t>, 255>>(0);
}

std::optional<CellOperation> elevation_for(std::string_view word) {
  // The first match wins, so the order settles words that name two statistics. The lowest needs no
  // test, being the answer when nothing matches.
  if (has_any(word, kHighest)) return operation<Extreme<Elevation, int32_t, true>>();
  if (has_any(word, kAverage)) return operation<Mean<Elevation>>();
  if (has_any(word, kDeviation)) return spread_by_k<Elevation>();
  if (contains(word, "range")) return operation<Range<Elevation, int32_t>>(0, 0);
  if (contains(word, "index")) return operation<ElevationIndex>();
  return operation<Extreme<Elevation, int32_t, false>>();
}

std::optional<CellOperation> intensity_for(std::string_view word) {
  if (has_any(word, kLowest)) return operation<Extreme<Intensity, uint16_t, false>>();
  if (has_any(word, kAverage)) return operation<Mean<Intensity>>();
  if (has_any(word, kDeviation)) return operation<Spread<Intensity>>(0, 0);
  if (contains(word, "range")) return operation<Range<Intensity, uint16_t>>(0, 0);
  // Unlike for elevation, a word that names no statistic means the highest.
  return operation<Extreme<Intensity, uint16_t, true>>();
}

std::optional<CellOperation> scan_angle_for(std::string_view word) {
  // The pairs with "abs" come before the plain words: "scan_angle_highest_abs" also contains
  // "highest" and would otherwise get the signed maximum.
  if (has_any(word, {"highest_abs", "abs_highest", "max_abs", "abs_max"})) {
    return operation<Extreme<AbsoluteScanAngle, int8_t, true>>();
  }
  if (has_any(word, {"average_abs", "abs_average", "avg_abs", "abs_avg"})) {
    return operation<Mean<AbsoluteScanAngle>>();
  }
  if (has_any(word, kHighest)) return operation<Extreme<ScanAngle, int8_t, true>>();
  // By now the highest and average forms are gone, so what is left with "abs" means the lowest
  // absolute angle.
  if (contains(word, "abs")) return operation<Extreme<AbsoluteScanAngle, int8_t, false>>();
  if (contains(word, "range")) return operation<Range<ScanAngle, int8_t>>(0, 0);
  return operation<Extreme<ScanAngle, int8_t, false>>();
}

// The families of user data and point source.
template <class Source, class T>
std::optional<CellOperation> highest_by_default_for(std::string_view word) {
  // T sets the width of the layer and has to hold whatever Source yields, since the value is cast
  // to it.
  if (has_any(word, kLowest)) return operation<Extreme<Source, T, false>>();
  if (contains(word, "range")) return operation<Range<Source, T>>(0, 0);
  return operation<Extreme<Source, T, true>>();
}

// Nibbles hold the number of returns, which never exceeds 7.
struct ReturnsNibble {
  template <bool kHighest>
  struct Extreme {
    // The second layer is the mask, as in the wide form, so 0 returns can be told from an empty
    // cell.
    static constexpr RasterLayers kLayers{RasterLayer{4, true}, kMask};

    static bool add(RasterCell& cell, const LASpointRecord& point, RasterState& state) {
      const uint32_t value = point.number_of_returns;
      if (cell.small(1) != 0) {
        const uint32_t kept = cell.small(0);
        if (kHighest ? value <= kept : value >= kept) return false;
      }
      cell.put_small(1, 1);
      cell.put_small(0, value);
      state.widen_range(static_cast<int32_t>(value));
      return true;
    }
    static std::optional<uint32_t> get(const RasterCell& cell, int /*k*/) {
      if (cell.small(1) == 0) return std::nullopt;
      return cell.small(0);
    }
  };
};

std::optional<CellOperation> number_returns_for(std::string_view word) {
  if (has_any(word, kLowest)) return operation<ReturnsNibble::Extreme<false>>();
  if (has_any(word, kHighest)) return operation<ReturnsNibble::Extreme<true>>();
  if (has_any(word, kDeviation)) return operation<Spread<TenTimesReturns>>(0, 0);
  // Without a statistic in the word, the answer is the mean, rounded to a whole number of returns.
  return operation<Mean<Returns>>();
}

std::optional<CellOperation> return_type_for(std::string_view word) {
  if (has_any(word, kLowest)) return operation<ReturnType<false>>();
  // The bare word means the highest, but an unknown ending is refused instead of falling back to
  // it.
  if (has_any(word, kHighest) || word == "return_type") return operation<ReturnType<true>>();
  return std::nullopt;
}

std::optional<CellOperation> classification_for(std::string_view word, int32_t& quotient_class) {
  if (contains(word, "variety")) return operation<Variety>(0, 3);
  if (contains(word, "quotient")) {
    for (int32_t c = 1; c <= 8; ++c) {
      // The underscores on both sides keep "_16bit" from passing for class 1. The lowest class in
      // the word wins, and without a match quotient_class stays as the caller left it.
      if (contains(word, format_text("_%d_", c))) {
        quotient_class = c;
        break;
      }
    }
    if (contains(word, "16bit")) return operation<Quotient<uint16_t, true>>(0, 65535);
    return operation<Quotient<uint8_t, true>>(0, 255);
  }
  if (contains(word, "majority")) {
    if (contains(word, "16bit")) return operation<Counter<WideCount<uint16_t>, 65535>>(0);
    if (contains(word, "32bit")) return operation<Counter<WideCount<uint32_t>, UINT32_MAX>>(0);
    return operation<Counter<WideCount<uint8_t>, 255>>(0);
  }
  return std::nullopt;
}

}  // namespace

// The same operation that elevation_for falls back to, for callers that have no word.
CellOperation lowest_elevation() { return operation<Extreme<Elevation, int32_t, false>>(); }

// The first family name found decides, so a word holding both "counter" and "classification" gets
// a counter. quotient_class is written just for a classification quotient that names its class,
// and an unknown word gives nullopt.
std::optional<CellOperation> cell_operation_for(std::string_view word, int32_t& quotient_class) {
  if (contains(word, "counter")) return counter_for(word);
  if (contains(word, "elevation")) return elevation_for(word);
  if (contains(word, "intensity")) return intensity_for(word);
  if (contains(word, "xyz_random")) return operation<RandomPoint>();
  if (contains(word, "scan_angle")) return scan_angle_for(word);
  if (contains(word, "user_data")) return highest_by_default_for<UserData, uint8_t>(word);
  if (contains(word, "point_source")) return highest_by_default_for<PointSource, uint16_t>(word);
  if (contains(word, "number_returns")) return number_returns_for(word);
  if (contains(word, "return_type")) return return_type_for(word);
  if (contains(word, "rgb")) return operation<Colour>();
  if (contains(word, "occupancy")) return operation<Occupancy>(0, 1);
  if (contains(word, "classification")) return classification_for(word, quotient_class);
  if (contains(word, "value")) return operation<Value>();
  if (contains(word, "mean_xyz")) return operation<MeanOffset>();
  return std::nullopt;
}

}  // namespace quorvel
