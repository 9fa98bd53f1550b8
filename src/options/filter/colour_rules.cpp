// Rules on the colour channels, a vegetation index of two of them, the wave packet descriptor and
// the value of an extra-bytes attribute.

#include "options/filter/field_rule.h"
#include "options/filter/filter_table.h"
#include "point/layers.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

// One colour channel as a field for Keep and Drop. kLayers has to name what `of` reads: channels 0
// to 2 ask for the RGB layer, and channel 3 asks for the near infrared layer as well.
template <size_t kChannel>
struct Colour {
  using Bound = int32_t;
  static constexpr uint32_t kLayers = LAYER_RGB | (kChannel == 3 ? LAYER_NIR : 0);
  static int32_t of(const Point& point) { return point.rgb[kChannel]; }
};
struct WavepacketIndex {
  using Bound = int32_t;
  static constexpr uint32_t kLayers = LAYER_WAVEPACKET;
  static int32_t of(const Point& point) { return point.wave_packet[0]; }
};

using LASruleKeepRGBRed = Keep<Colour<0>, SortedBetween, "keep_RGB_red">;
using LASruleKeepRGBGreen = Keep<Colour<1>, SortedBetween, "keep_RGB_green">;
using LASruleKeepRGBBlue = Keep<Colour<2>, SortedBetween, "keep_RGB_blue">;
using LASruleKeepRGBNir = Keep<Colour<3>, SortedBetween, "keep_RGB_nir">;
using LASruleDropRGBRed = Drop<Colour<0>, SortedBetween, "drop_RGB_red">;
using LASruleDropRGBGreen = Drop<Colour<1>, SortedBetween, "drop_RGB_green">;
using LASruleDropRGBBlue = Drop<Colour<2>, SortedBetween, "drop_RGB_blue">;
using LASruleDropRGBNir = Drop<Colour<3>, SortedBetween, "drop_RGB_nir">;

using LASruleKeepWavepacket = Keep<WavepacketIndex, Equal, "keep_wavepacket">;
using LASruleDropWavepacket = Drop<WavepacketIndex, Equal, "drop_wavepacket">;

// Keeps the points whose index (n - r) / (n + r) lies within the bounds; n and r both 0 have none.
template <Name kName, auto kNir, auto kRed, uint32_t kLayers>
class Vegetation : public LASfilterRule {
 public:
  // The bounds may come in either order: 0.8 0.2 is stored, and printed back, as 0.2 0.8.
  Vegetation(float min, float max) : min_(std::min(min, max)), max_(std::max(min, max)) {}

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(min_));
    out.add(exact_text(max_));
  }
  bool rejects(const Point& point) override {
    const int32_t n = kNir(point);
    const int32_t r = kRed(point);
    // Without this line the division would be 0 / 0, a NaN, for which both comparisons below are
    // false, so the point would be kept.
    if (n == 0 && r == 0) return true;
    // The casts come before the division, because whole numbers would lose the fraction: n = 300
    // and r = 100 give 200 / 400 = 0.5, not 0. An index equal to a bound is kept, so bounds of 0.5
    // and 0.9 keep this point.
    const double index = static_cast<double>(n - r) / static_cast<double>(n + r);
    return index < min_ || index > max_;
  }
  // The layers are a template argument of their own, and nothing ties them to kNir and kRed. An
  // alias that reads another channel must name its layer too, as the intensity variant does.
  uint32_t needed_layers() const override { return kLayers; }

 private:
  float min_, max_;
};

// These lambdas capture nothing and are constexpr, so they can be template arguments. They return
// a signed type so that n - r can go below 0.
constexpr auto kRed = [](const Point& p) -> int32_t { return p.rgb[0]; };
constexpr auto kGreen = [](const Point& p) -> int32_t { return p.rgb[1]; };
constexpr auto kBlue = [](const Point& p) -> int32_t { return p.rgb[2]; };
constexpr auto kNir = [](const Point& p) -> int32_t { return p.rgb[3]; };
constexpr auto kIntensity = [](const Point& p) -> int32_t { return p.intensity; };

using LASruleKeepNDVI = Vegetation<"keep_NDVI", kNir, kRed, LAYER_RGB | LAYER_NIR>;
using LASruleKeepNDVIGreenIsNIR = Vegetation<"keep_NDVI_green_is_NIR", kGreen, kRed, LAYER_RGB>;
using LASruleKeepNDVIBlueIsNIR = Vegetation<"keep_NDVI_blue_is_NIR", kBlue, kRed, LAYER_RGB>;
using LASruleKeepNDVIFromCIR = Vegetation<"keep_NDVI_from_CIR", kRed, kGreen, LAYER_RGB>;
using LASruleKeepNDVIIntensityIsNIR =
    Vegetation<"keep_NDVI_intensity_is_NIR", kIntensity, kRed, LAYER_RGB | LAYER_INTENSITY>;

// The value of one extra-bytes attribute against bounds. An index that the point's attributes do
// not have gives the value 0.
template <bool kKeep, class Test, Name kName>
class Attribute : public LASfilterRule {
 public:
  // The bounds may be integers or reals and are all stored as double. More of them than the test
  // has do not compile, while missing ones would silently be 0.
  template <class... Given>
  explicit Attribute(int32_t index, Given... bounds)
      : index_(index), bounds_{static_cast<double>(bounds)...} {}

  std::string_view name() const override { return kName.view(); }
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(exact_text(index_));
    for (const double bound : bounds_) out.add(exact_text(bound));
  }
  bool rejects(const Point& point) override {
    // The sign is tested before the cast, which would turn -1 into a huge index. The 0 that stands
    // in for a missing attribute is then tested like a real value, so keeping what is below 5
    // keeps such a point.
    const double value = index_ < 0 ? 0 : point.attribute_value(static_cast<size_t>(index_));
    // A keep rule rejects what fails the test and a drop rule what holds in it; Test answers these
    // as two questions, and neither is taken here as the negation of the other.
    return kKeep ? Test::fails(value, bounds_) : Test::holds(value, bounds_);
  }
  uint32_t needed_layers() const override { return LAYER_EXTRA_BYTES; }

 private:
  int32_t index_;
  std::array<double, Test::kBounds> bounds_;
};

using LASruleKeepAttributeBelow = Attribute<true, Below, "keep_attribute_below">;
using LASruleKeepAttributeAbove = Attribute<true, Above, "keep_attribute_above">;
using LASruleKeepAttributeBetween = Attribute<true, Between, "keep_attribute_between">;
using LASruleDropAttributeBelow = Attribute<false, Below, "drop_attribute_below">;
using LASruleDropAttributeAbove = Attribute<false, Above, "drop_attribute_above">;
using LASruleDropAttributeBetween = Attribute<false, Between, "drop_attribute_between">;

// A word with a rest that no row knows: its two numbers are read, and then it is left alone.
template <class T>
FilterOption unknown_rest(std::string_view beginning, Arg<T> min, Arg<T> max) {
  // A word such as "-keep_RGB_abc" ends here. Fewer than two arguments, or one that cannot be
  // read, make the parse fail; two good numbers lead to kNotMine, which leaves the word to others.
  // No rule is added in either case, as the FilterParse goes unused.
  FilterOption row = option_custom<FilterParse>(
      {beginning}, "2 arguments: min max",
      [min, max](const FilterOption& self, OptionArguments& arguments, FilterParse&) {
        if (!self.has(arguments, 2) || !self.read(arguments, min) || !self.read(arguments, max)) {
          return Outcome::kFailed;
        }
        return Outcome::kNotMine;
      });
  // Makes the word above match as a prefix instead of as a whole.
  row.by_beginning = true;
  return row;
}

}  // namespace

// The arguments of a row stand in the order of the rule's constructor parameters. Many share a
// type, so two that are swapped would still compile: "-keep_attribute_between 0 10 20" has to
// arrive as index 0 with the bounds 10 and 20.
std::vector<FilterOption> colour_options() {
  const auto value = [] {
    return real("value").message(
        "ERROR: '%s' needs 2 arguments: min max but '%s' is no valid value\n");
  };
  // clang-format off
  return {
      option<LASruleKeepRGBRed>({"-keep_RGB_red"}, integer("min"), integer("max")),
      option<LASruleKeepRGBGreen>({"-keep_RGB_green"}, integer("min"), integer("max")),
      option<LASruleKeepRGBBlue>({"-keep_RGB_blue"}, integer("min"), integer("max")),
      option<LASruleKeepRGBNir>({"-keep_RGB_nir"}, integer("min"), integer("max")),
      option<LASruleDropRGBRed>({"-drop_RGB_red"}, integer("min"), integer("max")),
      option<LASruleDropRGBGreen>({"-drop_RGB_green"}, integer("min"), integer("max")),
      option<LASruleDropRGBBlue>({"-drop_RGB_blue"}, integer("min"), integer("max")),
      option<LASruleDropRGBNir>({"-drop_RGB_nir"}, integer("min"), integer("max")),
      unknown_rest("-keep_RGB_", integer("min"), integer("max")),
      unknown_rest("-drop_RGB_", integer("min"), integer("max")),

      option<LASruleKeepNDVI>({"-keep_NDVI"}, single("min"), single("max")),
      option<LASruleKeepNDVIGreenIsNIR>({"-keep_NDVI_green_is_NIR"}, single("min"), single("max")),
      option<LASruleKeepNDVIBlueIsNIR>({"-keep_NDVI_blue_is_NIR"}, single("min"), single("max")),
      option<LASruleKeepNDVIFromCIR>({"-keep_NDVI_from_CIR"}, single("min"), single("max")),
      option<LASruleKeepNDVIIntensityIsNIR>({"-keep_NDVI_intensity_is_NIR"}, single("min"), single("max")),
      unknown_rest("-keep_NDVI", single("min"), single("max")),

      option<LASruleKeepWavepacket>({"-keep_wavepacket"}, any_integer("index")),
      option<LASruleDropWavepacket>({"-drop_wavepacket"}, any_integer("index")),

      option<LASruleKeepAttributeBelow>({"-keep_attribute_below"}, integer("index"), value()),
      option<LASruleKeepAttributeAbove>({"-keep_attribute_above"}, integer("index"), value()),
      option<LASruleKeepAttributeBetween>({"-keep_attribute_between"}, integer("index"), real("min"), real("max")),
      option<LASruleDropAttributeBelow>({"-drop_attribute_below"}, any_integer("index"), any_real("value")),
      option<LASruleDropAttributeAbove>({"-drop_attribute_above"}, any_integer("index"), any_real("value")),
      option_with({"-drop_attribute_between"}, [](uint32_t index, double below, double above) {
            // The index is read as unsigned but stored as signed. A number above 2147483647 that
            // reached this cast would turn negative, and rejects would then treat the attribute as
            // missing.
            return std::make_unique<LASruleDropAttributeBetween>(static_cast<int32_t>(index), below, above);
          }, natural("index").kept_as<int32_t>(), real("below"), real("above")),
  };
  // clang-format on
}

}  // namespace quorvel
