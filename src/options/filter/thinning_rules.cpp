// The rules with state, which thin the stream of points they see: every n-th point, a random
// fraction, the changes of scan direction, one point per grid cell and one pulse or point per
// slice of GPS time.

#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "options/filter/field_rule.h"
#include "options/filter/filter_table.h"
#include "point/layers.h"
#include "point/random.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

// Counts the points it sees from 1 to n; the count runs on across files.
template <bool kKeep, Name kName>
class EveryNth : public LASfilterRule {
 public:
  explicit EveryNth(uint32_t nth) : nth_(nth) {}

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(nth_));
  }
  bool rejects(const Point&) override {
    const bool nth = counter_ == nth_;
    counter_ = nth ? 1 : counter_ + 1;
    return nth != kKeep;
  }

 private:
  uint32_t counter_ = 1;
  uint32_t nth_;
};

using LASruleKeepEveryNth = EveryNth<true, "keep_every_nth">;
using LASruleDropEveryNth = EveryNth<false, "drop_every_nth">;

// Draws from the process's generator, seeded with its own state before each draw, so that the
// points kept depend on the seed alone and start again with every file.
class LASruleKeepRandomFraction : public LASfilterRule {
 public:
  explicit LASruleKeepRandomFraction(float fraction, uint32_t seed = 0)
      : seed_(seed), state_(seed), fraction_(fraction) {}

  std::string_view name() const override { return "keep_random_fraction"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(fraction_));
    if (seed_ != 0) out.add(exact_text(seed_));
  }
  bool rejects(const Point&) override {
    static constexpr double kStep = 1.0F / static_cast<float>(ProcessRandom::kMax);
    ProcessRandom::seed(state_);
    state_ = ProcessRandom::draw();
    return state_ * kStep > fraction_;
  }
  void reset() override { state_ = seed_; }

 private:
  uint32_t seed_, state_;
  float fraction_;
};

// Keeps a point whose scan direction differs from that of the point before; never the first.
class LASruleKeepScanDirectionChange : public LASfilterRule {
 public:
  std::string_view name() const override { return "keep_scan_direction_change"; }
  bool rejects(const Point& point) override {
    const int32_t direction = point.scan_direction_flag;
    if (direction == last_direction_) return true;
    return std::exchange(last_direction_, direction) == kNone;
  }
  uint32_t needed_layers() const override { return LAYER_FLAGS; }
  void reset() override { last_direction_ = kNone; }

 private:
  static constexpr int32_t kNone = -1;
  int32_t last_direction_ = kNone;
};

// A floored cell or slot number as a key; 0 and -0 are one.
uint64_t key_of(double number) { return std::bit_cast<uint64_t>(number + 0.0); }

// Keeps the first point of every square cell. Cells are numbered floor(x / spacing) and
// floor(y / spacing) and gathered in blocks of 64 by 64 bits, so memory grows with the area the
// points cover, wherever they lie, and a point costs one lookup and one bit test.
class LASruleThinWithGrid : public LASfilterRule {
 public:
  explicit LASruleThinWithGrid(float spacing) : spacing_(std::fabs(spacing)) {}

  std::string_view name() const override { return "thin_with_grid"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(spacing_));
  }
  bool rejects(const Point& point) override {
    const auto [block_col, col] = split(std::floor(point.world(kX) / spacing_));
    const auto [block_row, row] = split(std::floor(point.world(kY) / spacing_));
    const Key key{block_col, block_row};
    if (!last_block_ || key != last_key_) {
      last_block_ = &blocks_[key];
      last_key_ = key;
    }
    uint64_t& bits = (*last_block_)[row];
    const uint64_t bit = uint64_t{1} << col;
    if ((bits & bit) != 0) return true;
    bits |= bit;
    return false;
  }
  void reset() override {
    blocks_.clear();
    last_block_ = nullptr;
  }

 private:
  static constexpr double kBlockSize = 64;

  struct Key {
    uint64_t col, row;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const {
      return std::hash<uint64_t>()(key.col * 0x9E3779B97F4A7C15ULL ^ key.row);
    }
  };
  using Block = std::array<uint64_t, 64>;

  // The block of a cell and the cell's place in it. Dividing and multiplying by 64 is exact, so
  // the place is exact for every cell number; one beyond the doubles' range has a block alone.
  static std::pair<uint64_t, unsigned> split(double cell) {
    if (!std::isfinite(cell)) return {key_of(cell), 0};
    const double block = std::floor(cell / kBlockSize);
    return {key_of(block), static_cast<unsigned>(cell - block * kBlockSize)};
  }

  float spacing_;
  std::unordered_map<Key, Block, KeyHash> blocks_;
  Block* last_block_ = nullptr;
  Key last_key_{};
};

double slot_of(double time, double spacing) { return std::floor(time / spacing); }

// Keeps every return of the first pulse in each slot of GPS time: the points that share its time.
class LASruleThinPulsesWithTime : public LASfilterRule {
 public:
  explicit LASruleThinPulsesWithTime(double spacing) : spacing_(spacing) {}

  std::string_view name() const override { return "thin_pulses_with_time"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(spacing_));
  }
  bool rejects(const Point& point) override {
    const auto [first, added] =
        first_times_.try_emplace(key_of(slot_of(point.gps_time, spacing_)), point.gps_time);
    return !added && first->second != point.gps_time;
  }
  uint32_t needed_layers() const override { return LAYER_GPS_TIME; }
  void reset() override { first_times_.clear(); }

 private:
  double spacing_;
  std::unordered_map<uint64_t, double> first_times_;
};

// Keeps one point in each slot of GPS time.
class LASruleThinPointsWithTime : public LASfilterRule {
 public:
  explicit LASruleThinPointsWithTime(double spacing) : spacing_(spacing) {}

  std::string_view name() const override { return "thin_points_with_time"; }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(spacing_));
  }
  bool rejects(const Point& point) override {
    return !slots_.insert(key_of(slot_of(point.gps_time, spacing_))).second;
  }
  uint32_t needed_layers() const override { return LAYER_GPS_TIME; }
  void reset() override { slots_.clear(); }

 private:
  double spacing_;
  std::unordered_set<uint64_t> slots_;
};

Arg<uint32_t> nth() {
  return natural("nth").checked([](uint32_t value, const std::string& word, const std::string&) {
    if (value != 0) return true;
    report("ERROR: %u is no valid nth for '%s'\n", value, word.c_str());
    return false;
  });
}

// A spacing must be a positive or negative finite number.
template <class T>
typename Arg<T>::Check spacing(const char* message) {
  return [message](T value, const std::string& word, const std::string&) {
    if (value != 0 && std::isfinite(value)) return true;
    report(message, static_cast<double>(value), word.c_str());
    return false;
  };
}

FilterOption random_fraction() {
  return custom(
      {"-keep_random_fraction"}, "1 argument: fraction",
      [](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
        if (!row.has(arguments, 1)) return Outcome::kFailed;
        const auto fraction = row.read(
            arguments, single("fraction")
                           .message("ERROR: '%s' needs at least 1 argument: fraction [seed] but "
                                    "'%s' is no valid fraction\n"));
        if (!fraction) return Outcome::kFailed;
        uint32_t seed = 0;
        if (arguments.peek()[0] >= '0' && arguments.peek()[0] <= '9') {
          const auto given = row.read(
              arguments,
              natural("seed").message(
                  "ERROR: '%s' takes seed as second argument but '%s' is no valid seed\n"));
          if (!given) return Outcome::kFailed;
          seed = *given;
        }
        parse.add(std::make_unique<LASruleKeepRandomFraction>(*fraction, seed));
        return Outcome::kBuilt;
      });
}

}  // namespace

std::vector<FilterOption> thinning_options() {
  constexpr const char* kNoTimeSpacing = "ERROR: %g is no valid time_spacing for '%s'\n";
  // clang-format off
  return {
      option<LASruleKeepEveryNth>({"-keep_every_nth"}, nth()),
      option<LASruleDropEveryNth>({"-drop_every_nth"},
          nth().message("ERROR: '%s' needs 1 argument nth but '%s' is no valid nth\n")),
      random_fraction(),
      option<LASruleKeepScanDirectionChange>({"-keep_scan_direction_change"}),
      option<LASruleThinWithGrid>({"-thin_with_grid"}, any_single("grid_spacing").checked(
          spacing<float>("ERROR: %g is no valid grid_spacing for '%s'\n"))),
      option<LASruleThinPulsesWithTime>({"-thin_pulses_with_time", "-thin_with_time"},
          any_real("time_spacing").checked(spacing<double>(kNoTimeSpacing))),
      option<LASruleThinPointsWithTime>({"-thin_points_with_time"},
          any_real("time_spacing").checked(spacing<double>(kNoTimeSpacing))),
  };
  // clang-format on
}

}  // namespace quorvel
