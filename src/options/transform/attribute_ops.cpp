// Operations that read an extra-bytes attribute of the point, or write it back, and those that
// replace a field through a table read from a map file. An attribute that the point does not have
// reads as 0 and is not written.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "options/transform/transform_table.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

double value_of(const Point& p, uint32_t index) { return p.attribute_value(index); }

// clang-format off
using LASopCopyAttributeIntoZ = Op<"copy_attribute_into_z", LAYER_EXTRA_BYTES, ([](Point& p, uint32_t index) {
  // The old z is not read here, so the extra bytes are the one layer named; the operations that
  // add to z name LAYER_Z too, because their result depends on it.
  set_world(p, kZ, value_of(p, index)); }), uint32_t>;
using LASopCopyAttributeIntoIntensity = Op<"copy_attribute_into_intensity", LAYER_EXTRA_BYTES, ([](Point& p, uint32_t index) {
  p.intensity = truncate_clamped<uint16_t>(value_of(p, index)); }), uint32_t>;
using LASopCopyAttributeIntoUserData = Op<"copy_attribute_into_user_data", LAYER_EXTRA_BYTES, ([](Point& p, uint32_t index) {
  p.user_data = truncate_clamped<uint8_t>(value_of(p, index)); }), uint32_t>;
using LASopAddAttributeToZ = Op<"add_attribute_to_z", LAYER_Z | LAYER_EXTRA_BYTES, ([](Point& p, uint32_t index) {
  set_world(p, kZ, p.world(kZ) + value_of(p, index)); }), uint32_t>;
using LASopAddScaledAttributeToZ = Op<"add_scaled_attribute_to_z", LAYER_Z | LAYER_EXTRA_BYTES,
  ([](Point& p, uint32_t index, float scale) {
    // The attribute is a double, so the sum is computed in doubles, but the scale is the nearest
    // float: 0.1 is about 0.1000000015, and an attribute of 1000 adds about 100.0000015.
    set_world(p, kZ, value_of(p, index) * scale + p.world(kZ)); }), uint32_t, DecimalFloat>;
using LASopAddScaledAttributeToUserData = Op<"add_scaled_attribute_to_user_data", LAYER_USER_DATA | LAYER_EXTRA_BYTES,
  ([](Point& p, uint32_t index, float scale) {
    // Adding 0.5 before the conversion rounds to the nearest whole number: user data 10 with
    // attribute 2.5 and scale 3 sums to 17.5 and is passed on as 18.0. A negative sum becomes 0
    // before any rounding.
    const double sum = value_of(p, index) * scale + p.user_data;
    p.user_data = sum < 0 ? 0 : truncate_clamped<uint8_t>(sum + 0.5); }), uint32_t, DecimalFloat>;
using LASopScaleAttribute = Op<"scale_attribute", LAYER_EXTRA_BYTES, ([](Point& p, uint32_t index, float scale) {
  p.set_attribute_value(index, value_of(p, index) * scale); }), uint32_t, float>;
using LASopTranslateAttribute = Op<"translate_attribute", LAYER_EXTRA_BYTES, ([](Point& p, uint32_t index, double offset) {
  p.set_attribute_value(index, value_of(p, index) + offset); }), uint32_t, double>;
using LASopClassifyAttributeBelowAs = Op<"classify_attribute_below_as", LAYER_EXTRA_BYTES,
  ([](Point& p, uint32_t index, double value, uint8_t c) { if (value_of(p, index) < value) classify(p, c); }),
  uint32_t, double, uint8_t>;
using LASopClassifyAttributeAboveAs = Op<"classify_attribute_above_as", LAYER_EXTRA_BYTES,
  ([](Point& p, uint32_t index, double value, uint8_t c) { if (value_of(p, index) > value) classify(p, c); }),
  uint32_t, double, uint8_t>;
using LASopClassifyAttributeBetweenAs = Op<"classify_attribute_between_as", LAYER_EXTRA_BYTES,
  ([](Point& p, uint32_t index, double min, double max, uint8_t c) {
    // Both bounds belong to the range, while the below and above operations leave their bound out.
    // Below 5, between 5 and 10 and above 10 thus cover each number once. With min larger than max
    // nothing matches.
    const double v = value_of(p, index);
    if (min <= v && v <= max) classify(p, c); }), uint32_t, double, double, uint8_t>;
// clang-format on

// Replaces a field by its entry in a table read from a map file; values that the file does not
// map stay as they are.
template <Name kName, auto kField, class Value, uint32_t kLayers>
class MapOp : public LAStransformOp {
 public:
  // One entry for each value the field can hold, 256 for uint8_t and 65536 for uint16_t. This is
  // what lets transform() index the table without a range check.
  static constexpr size_t kSize = size_t{1} << (8 * sizeof(Value));

  MapOp(std::string file_name, std::vector<Value> table)
      : file_name_(std::move(file_name)), table_(std::move(table)) {}

  // Lines that begin with two numbers map the first to the second, a later line overriding an
  // earlier one; other lines and numbers outside the table are passed over. A line is read in
  // pieces of 127 characters.
  static std::vector<Value> read_table(std::istream& file) {
    std::vector<Value> table(kSize);
    // Starting with each value mapped to itself spares transform() a test for unmapped values. The
    // counter is a size_t because one of type Value would wrap to 0 before reaching kSize.
    for (size_t i = 0; i < kSize; ++i) table[i] = static_cast<Value>(i);
    std::string line;
    while (std::getline(file, line)) {
      // Each piece is parsed as if it were a line of its own: 300 characters give pieces starting
      // at 0, 127 and 254. The test for start 0 lets an empty line through once, and map_line()
      // then drops it.
      for (size_t start = 0; start == 0 || start < line.size(); start += kPiece) {
        map_line(line.substr(start, kPiece), table);
      }
    }
    return table;
  }

  std::string_view name() const override { return kName.view(); }
  // The file name is printed, not the table, so rebuilding from this text reads the map file
  // again.
  void print(PrintBack& out) const override {
    out.word(name());
    out.add(file_name_, true);
  }
  void transform(Point& p) override {
    // The reference writes straight into the point, and there is a single lookup, so entries do
    // not chain: with 1 mapped to 2 and 2 to 3, a field of 1 becomes 2.
    auto& field = kField(p);
    field = table_[field];
  }
  uint32_t needed_layers() const override { return kLayers; }

 private:
  static constexpr size_t kPiece = 127;

  static void map_line(const std::string& piece, std::vector<Value>& table) {
    char* end = nullptr;
    // strtoll skips leading blanks and leaves `end` at the start when it finds no number. "5 12
    // ground" gives 5 and 12 and ignores the rest; "5,12" is dropped, as the second scan stops at
    // the comma.
    const long long from = std::strtoll(piece.c_str(), &end, 10);
    if (end == piece.c_str()) return;
    const char* rest = end;
    const long long to = std::strtoll(rest, &end, 10);
    if (end == rest) return;
    // The signs need their own test because cmp_greater_equal compares true values, so -1 is not
    // at least kSize and would become a huge index. Numbers too long for strtoll saturate and fail
    // here too.
    if (from < 0 || to < 0 || std::cmp_greater_equal(from, kSize) ||
        std::cmp_greater_equal(to, kSize)) {
      return;
    }
    table[static_cast<size_t>(from)] = static_cast<Value>(to);
  }

  std::string file_name_;
  std::vector<Value> table_;
};

// clang-format off
using LASopMapIntensity = MapOp<"map_intensity", ([](Point& p) -> uint16_t& { return p.intensity; }),
                                uint16_t, LAYER_INTENSITY>;
using LASopMapUserData = MapOp<"map_user_data", ([](Point& p) -> uint8_t& { return p.user_data; }),
                               uint8_t, LAYER_USER_DATA>;
using LASopMapPointSource = MapOp<"map_point_source", ([](Point& p) -> uint16_t& { return p.point_source_ID; }),
                                  uint16_t, LAYER_POINT_SOURCE>;
// clang-format on

template <class Op>
TransformOption map_option(std::string_view word) {
  return custom({word}, "1 argument: map_file_name.txt",
                [](const TransformOption& row, OptionArguments& arguments, TransformParse& parse) {
                  // take() does not check that an argument is left, so this test must come first.
                  if (!row.has(arguments, 1)) return Outcome::kFailed;
                  const std::string& file_name = arguments.take();
                  std::ifstream file(file_name);
                  if (!file) {
                    report(
                        "ERROR: cannot '%s' needs text file with map but '%s' cannot be opened\n",
                        arguments.word().c_str(), file_name.c_str());
                    return Outcome::kFailed;
                  }
                  // The file is read in full while the command line is parsed, so an unopenable
                  // one fails before this point. A file without a usable line still builds an
                  // operation, one that changes nothing.
                  parse.add(std::make_unique<Op>(file_name, Op::read_table(file)));
                  return Outcome::kBuilt;
                });
}

}  // namespace

std::vector<TransformOption> attribute_operations() {
  // The limit matches the uint8_t class of the operations; 256 would otherwise wrap to 0.
  // at_most() also hands the limit to the message, which spells out 255 and uses the value alone.
  const auto classify_as = [](const char* which) {
    return natural("classification")
        .at_most(255, std::string("ERROR: cannot classify attribute ") + which +
                          " because classification of %u is larger than 255\n");
  };
  // clang-format off
  return {
      option<LASopCopyAttributeIntoZ>({"-copy_attribute_into_z"}, natural("index")).needing("1 argument: index of attribute"),
      option<LASopCopyAttributeIntoIntensity>({"-copy_attribute_into_intensity"}, natural("index")).needing("1 argument: index of attribute"),
      option<LASopCopyAttributeIntoUserData>({"-copy_attribute_into_user_data"}, natural("index")).needing("1 argument: index of attribute"),
      option<LASopAddAttributeToZ>({"-add_attribute_to_z"}, natural("index")).needing("1 argument: index of attribute"),
      option<LASopAddScaledAttributeToZ>({"-add_scaled_attribute_to_z"}, natural("index"), single("scale")),
      option<LASopAddScaledAttributeToUserData>({"-add_scaled_attribute_to_user_data"}, natural("index"), single("scale")),
      option<LASopScaleAttribute>({"-scale_attribute"}, natural("index"), single("scale")),
      option<LASopTranslateAttribute>({"-translate_attribute"}, natural("index"), real("offset")),
      option<LASopClassifyAttributeBelowAs>({"-classify_attribute_below_as"}, natural("attribute_index"),
                                            real("value"), classify_as("below")),
      option<LASopClassifyAttributeAboveAs>({"-classify_attribute_above_as"}, natural("attribute_index"),
                                            real("value"), classify_as("above")),
      option<LASopClassifyAttributeBetweenAs>({"-classify_attribute_between_as"}, natural("attribute_index"),
                                              real("min"), real("max"), classify_as("between")),
      map_option<LASopMapIntensity>("-map_intensity"),
      map_option<LASopMapUserData>("-map_user_data"),
      map_option<LASopMapPointSource>("-map_point_source"),
  };
  // clang-format on
}

}  // namespace quorvel
