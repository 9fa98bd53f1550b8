// Rules on the position of a point: world coordinates against boxes, slabs, a tile or a circle,
// and the raw integers against integer bounds. Boxes and slabs hold their lower bound and not
// their upper one; no rule reorders its bounds.

#include "options/filter/field_rule.h"
#include "options/filter/filter_table.h"
#include "point/layers.h"

namespace quorvel {
namespace {

// A coordinate in the units of the file's reference system, after scale and offset. Only z has a
// layer to ask for; the 0 for x and y means that a rule on them adds nothing to the layers that
// must be decompressed.
template <Axis kAxis>
struct World {
  using Bound = double;
  static constexpr uint32_t kLayers = kAxis == kZ ? LAYER_Z : 0;
  static double of(const LASpointRecord& point) { return point.world(kAxis); }
};
// The stored integer, before scale and offset, so the same bound means another place in a file
// with another scale: a raw 1000 is 10.0 at a scale of 0.01 and 1.0 at 0.001, both with offset 0.
template <Axis kAxis>
struct Raw {
  using Bound = int32_t;
  static constexpr uint32_t kLayers = kAxis == kZ ? LAYER_Z : 0;
  static int32_t of(const LASpointRecord& point) { return point.raw(kAxis); }
};
using WorldX = World<kX>;
using WorldY = World<kY>;
using WorldZ = World<kZ>;
using RawX = Raw<kX>;
using RawY = Raw<kY>;
using RawZ = Raw<kZ>;

using LASruleKeepX = Keep<WorldX, HalfOpen, "keep_x">;
using LASruleDropX = Drop<WorldX, HalfOpen, "drop_x">;
using LASruleKeepY = Keep<WorldY, HalfOpen, "keep_y">;
using LASruleDropY = Drop<WorldY, HalfOpen, "drop_y">;
using LASruleKeepZ = Keep<WorldZ, HalfOpen, "keep_z">;
using LASruleDropZ = Drop<WorldZ, HalfOpen, "drop_z">;
using LASruleDropXBelow = Drop<WorldX, Below, "drop_x_below">;
using LASruleDropXAbove = Drop<WorldX, AtOrAbove, "drop_x_above">;
using LASruleDropYBelow = Drop<WorldY, Below, "drop_y_below">;
using LASruleDropYAbove = Drop<WorldY, AtOrAbove, "drop_y_above">;
using LASruleDropZBelow = Drop<WorldZ, Below, "drop_z_below">;
using LASruleDropZAbove = Drop<WorldZ, AtOrAbove, "drop_z_above">;
using LASruleKeepRawX = Keep<RawX, HalfOpen, "keep_X">;
using LASruleDropRawX = Drop<RawX, HalfOpen, "drop_X">;
using LASruleKeepRawY = Keep<RawY, HalfOpen, "keep_Y">;
using LASruleDropRawY = Drop<RawY, HalfOpen, "drop_Y">;
using LASruleKeepRawZ = Keep<RawZ, HalfOpen, "keep_Z">;
using LASruleDropRawZ = Drop<RawZ, HalfOpen, "drop_Z">;
using LASruleDropRawXBelow = Drop<RawX, Below, "drop_X_below">;
using LASruleDropRawXAbove = Drop<RawX, AtOrAbove, "drop_X_above">;
using LASruleDropRawYBelow = Drop<RawY, Below, "drop_Y_below">;
using LASruleDropRawYAbove = Drop<RawY, AtOrAbove, "drop_Y_above">;
using LASruleDropRawZBelow = Drop<RawZ, Below, "drop_Z_below">;
using LASruleDropRawZAbove = Drop<RawZ, AtOrAbove, "drop_Z_above">;

// A box over several axes, each from its minimum up to but without its maximum; the bounds are
// given as all minima, then all maxima.
template <bool kKeep, Name kName, class... Axes>
class Box : public LASfilterRule {
 public:
  // Takes the bounds in the order of the option's arguments. For three axes they are min_x, min_y,
  // min_z, max_x, max_y, max_z, so the maximum of axis i lies kAxes places after its minimum. More
  // than two bounds an axis do not compile.
  template <class... Given>
  explicit Box(Given... bounds) : bounds_{bounds...} {}

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    for (const auto bound : bounds_) out.add(exact_text(bound));
  }
  // With the bounds 0 0 10 10, the point (10, 5) reaches the upper bound of x and so is outside: a
  // keep rule rejects it and a drop rule lets it pass. The point (0, 5) lies on the lower bound
  // and is inside, which turns both answers around.
  bool rejects(const LASpointRecord& point) override {
    constexpr size_t kAxes = sizeof...(Axes);
    const std::array values{Axes::of(point)...};
    bool inside = true;
    bool outside = false;
    for (size_t i = 0; i < kAxes; ++i) {
      const std::array bounds{bounds_[i], bounds_[kAxes + i]};
      // To be inside, a point must hold on all axes; to be outside, failing on one is enough. The
      // two are gathered apart so that keeping relies on fails and dropping on holds, as in the
      // rules on attributes.
      inside = inside && HalfOpen::holds(values[i], bounds);
      outside = outside || HalfOpen::fails(values[i], bounds);
    }
    return kKeep ? outside : inside;
  }
  // The layers of all axes together: the Z layer for a box over x, y and z, and none for one over
  // x and y.
  uint32_t needed_layers() const override { return (Axes::kLayers | ...); }

 private:
  // The type of the first axis serves for all, so world and raw axes cannot be mixed in one box.
  std::array<typename std::tuple_element_t<0, std::tuple<Axes...>>::Bound, 2 * sizeof...(Axes)>
      bounds_;
};

using LASruleKeepXY = Box<true, "keep_xy", WorldX, WorldY>;
using LASruleDropXY = Box<false, "drop_xy", WorldX, WorldY>;
using LASruleKeepXYZ = Box<true, "keep_xyz", WorldX, WorldY, WorldZ>;
using LASruleDropXYZ = Box<false, "drop_xyz", WorldX, WorldY, WorldZ>;
using LASruleKeepRawXY = Box<true, "keep_XY", RawX, RawY>;

// Keeps a square of 32-bit float bounds; the upper ones are float sums.
class LASruleKeepTile : public LASfilterRule {
 public:
  // The arguments are rounded to float before the sums are taken. Near 4000000 neighbouring floats
  // are 0.25 apart, so a corner given as 4000000.1 becomes 4000000.0, and the tile's edges move
  // with it.
  LASruleKeepTile(float ll_x, float ll_y, float size)
      : ll_x_(ll_x), ll_y_(ll_y), ur_x_(ll_x + size), ur_y_(ll_y + size), size_(size) {}

  std::string_view name() const override { return "keep_tile"; }
  // Prints the stored size and not the difference of the corners, which rounding could make
  // another number than the one given.
  void print(PrintBack& out) const override {
    out.word(name());
    for (const float value : {ll_x_, ll_y_, size_}) out.add(exact_text(value));
  }
  // The lower edges belong to the tile and the upper ones do not. A point at x = 1000 is therefore
  // left out of the tile from 0 with size 1000 and taken into the next one, which starts at 1000,
  // so tiles side by side do not share points.
  bool rejects(const LASpointRecord& point) override {
    const double x = point.world(kX);
    const double y = point.world(kY);
    return x < ll_x_ || x >= ur_x_ || y < ll_y_ || y >= ur_y_;
  }

 private:
  float ll_x_, ll_y_, ur_x_, ur_y_, size_;
};

// Keeps what lies strictly inside.
class LASruleKeepCircle : public LASfilterRule {
 public:
  // The square is worked out once, so that testing a point needs no square root; the radius itself
  // is kept for printing. A radius of 0 keeps nothing, and a negative one acts as its absolute
  // value.
  LASruleKeepCircle(double center_x, double center_y, double radius)
      : center_x_(center_x),
        center_y_(center_y),
        radius_(radius),
        radius_squared_(radius * radius) {}

  std::string_view name() const override { return "keep_circle"; }
  void print(PrintBack& out) const override {
    out.word(name());
    for (const double value : {center_x_, center_y_, radius_}) out.add(exact_text(value));
  }
  bool rejects(const LASpointRecord& point) override {
    const double dx = center_x_ - point.world(kX);
    const double dy = center_y_ - point.world(kY);
    // For a circle of radius 5 around (0, 0), the point (3, 4) gives 9 + 16 = 25, which is not
    // less than 25, so it is rejected; (3, 3) gives 18 and is kept.
    return dx * dx + dy * dy >= radius_squared_;
  }

 private:
  double center_x_, center_y_, radius_, radius_squared_;
};

void warn_of_clip(const std::string& word) {
  report(
      "WARNING: '%s' will not be supported in the future. check documentation with '-h'.\n"
      "  rename '-clip_z_below' to '-drop_z_below'.\n"
      "  rename '-clip_z_above' to '-drop_z_above'.\n"
      "  rename '-clip_z_between' to '-drop_z'.\n"
      "  rename '-clip' to '-keep_xy'.\n"
      "  rename '-clip_tile' to '-keep_tile'.\n",
      word.c_str());
}

// The old words that still work, after a warning.
template <class Rule>
FilterOption old_clip(std::string_view word) {
  return custom({word}, "1 argument: max_z",
                [](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
                  // The warning comes before the arguments are checked, so it appears even when
                  // the option then fails.
                  warn_of_clip(arguments.word());
                  if (!row.has(arguments, 1)) return Outcome::kFailed;
                  const std::optional<double> max_z = row.read(arguments, any_real("max_z"));
                  if (!max_z) return Outcome::kFailed;
                  // The rule is the same one that the new word builds, so it prints itself back
                  // under the new name: "-clip_z_below" comes out as drop_z_below.
                  parse.add(std::make_unique<Rule>(*max_z));
                  return Outcome::kBuilt;
                });
}

// The other old words fail, except two that belong to later parsers.
FilterOption gone_clip() {
  // Matches by its beginning, as by_beginning is set below. "-clip_z_below" and "-clip_z_above"
  // begin the same way, so their own rows have to win over this one. A bare "-clip" has no
  // underscore and does not match.
  FilterOption row =
      custom({"-clip_"}, "", [](const FilterOption&, OptionArguments& arguments, FilterParse&) {
        const std::string& word = arguments.word();
        if (word == "-clip_to_bounding_box" || word == "-clip_to_bb") return Outcome::kNotMine;
        report(
            "ERROR: '%s' is no longer recognized. check documentation with '-h'.\n"
            "  rename '-clip' to '-keep_xy'.\n"
            "  rename '-clip_box' to '-keep_xyz'.\n"
            "  rename '-clip_tile' to '-keep_tile'.\n"
            "  rename '-clip_z_below' to '-drop_z_below'.\n"
            "  rename '-clip_z_above' to '-drop_z_above'.\n"
            "  rename '-clip_z_between' to '-drop_z'.\n"
            "  etc ...\n",
            word.c_str());
        return Outcome::kFailed;
      });
  row.by_beginning = true;
  return row;
}

}  // namespace

// Words that differ only in the case of the axis are different options: "-keep_x" compares world
// coordinates and "-keep_X" raw integers. Keeping above is dropping below, so "-keep_z_above 5"
// shares a rule with "-drop_z_below 5", and both keep a point at exactly 5. For raw Z such pairs
// have separate rows, because the keep words read their number with integer and the drop words
// with any_integer. Dropping x below 10 and above 20 leaves the same points as "-keep_x 10 20",
// with 10 in and 20 out.
std::vector<FilterOption> coordinate_options() {
  // clang-format off
  return {
      option<LASruleKeepTile>({"-keep_tile"}, single("llx"), single("lly"), single("size")),
      option<LASruleKeepCircle>({"-keep_circle"}, real("center_x"), real("center_y"), real("radius")),
      option<LASruleKeepXY>({"-keep_xy"}, real("min_x"), real("min_y"), real("max_x"), real("max_y")),
      option<LASruleDropXY>({"-drop_xy"}, real("min_x"), real("min_y"), real("max_x"), real("max_y")),
      option<LASruleKeepXYZ>({"-keep_xyz"}, real("min_x"), real("min_y"), real("min_z"),
                             real("max_x"), real("max_y"), real("max_z")),
      option<LASruleDropXYZ>({"-drop_xyz"}, real("min_x"), real("min_y"), real("min_z"),
                             real("max_x"), real("max_y"), real("max_z")),
      option<LASruleKeepX>({"-keep_x"}, real("min_x"), real("max_x")),
      option<LASruleDropX>({"-drop_x"}, real("min_x"), real("max_x")),
      option<LASruleKeepY>({"-keep_y"}, real("min_y"), real("max_y")),
      option<LASruleDropY>({"-drop_y"}, real("min_y"), real("max_y")),
      option<LASruleKeepZ>({"-keep_z"}, real("min_z"), real("max_z")),
      option<LASruleDropZ>({"-drop_z"}, real("min_z"), real("max_z")),
      option<LASruleDropXBelow>({"-drop_x_below"}, real("min_x")),
      option<LASruleDropXAbove>({"-drop_x_above"}, real("max_x")),
      option<LASruleDropYBelow>({"-drop_y_below"}, real("min_y")),
      option<LASruleDropYAbove>({"-drop_y_above"}, real("max_y")),
      option<LASruleDropZBelow>({"-drop_z_below", "-keep_z_above"}, real("min_z")),
      option<LASruleDropZAbove>({"-drop_z_above", "-keep_z_below"}, real("max_z")),
      old_clip<LASruleDropZBelow>("-clip_z_below"),
      old_clip<LASruleDropZAbove>("-clip_z_above"),
      gone_clip(),
      option<LASruleKeepRawXY>({"-keep_XY"}, integer("min_X"), integer("min_Y"), integer("max_X"),
                               integer("max_Y")),
      option<LASruleKeepRawX>({"-keep_X"}, integer("min_X"), integer("max_X")),
      option<LASruleDropRawX>({"-drop_X"}, any_integer("min_X"), any_integer("max_X")),
      option<LASruleKeepRawY>({"-keep_Y"}, integer("min_Y"), integer("max_Y")),
      option<LASruleDropRawY>({"-drop_Y"}, any_integer("min_Y"), any_integer("max_Y")),
      option<LASruleKeepRawZ>({"-keep_Z"}, integer("min_Z"), integer("max_Z")),
      option<LASruleDropRawZ>({"-drop_Z"}, any_integer("min_Z"), any_integer("max_Z")),
      option<LASruleDropRawXBelow>({"-drop_X_below"}, any_integer("min_X")),
      option<LASruleDropRawXAbove>({"-drop_X_above"}, any_integer("max_X")),
      option<LASruleDropRawYBelow>({"-drop_Y_below"}, any_integer("min_Y")),
      option<LASruleDropRawYAbove>({"-drop_Y_above"}, any_integer("max_Y")),
      option<LASruleDropRawZBelow>({"-drop_Z_below"}, any_integer("min_Z")),
      option<LASruleDropRawZBelow>({"-keep_Z_above"}, integer("min_Z")),
      option<LASruleDropRawZAbove>({"-drop_Z_above"}, any_integer("max_Z")),
      option<LASruleDropRawZAbove>({"-keep_Z_below"}, integer("max_Z")),
  };
  // clang-format on
}

}  // namespace quorvel
