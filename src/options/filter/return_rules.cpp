// Rules on the place of a point in its pulse, on its classification and on its flags.

#include <bit>

#include "options/filter/field_rule.h"
#include "options/filter/filter_table.h"
#include "point/layers.h"

namespace quorvel {
namespace {

using Point = LASpointRecord;

// clang-format off
using LASruleKeepFirst = PointTest<"keep_first", ([](const Point& p) { return p.return_number > 1; })>;
using LASruleKeepFirstOfMany = PointTest<"keep_first_of_many", ([](const Point& p) {
  // Only the first return of a pulse with several passes: 1 of 3 is kept, while 1 of 1 and 2 of 3
  // are rejected.
  return p.number_of_returns == 1 || p.return_number > 1; })>;
using LASruleKeepLast = PointTest<"keep_last", ([](const Point& p) {
  // The exact opposite of the "drop_last" test, so a point passes one of the two and not the
  // other. A return number above the number of returns counts as last in both.
  return p.return_number < p.number_of_returns; })>;
using LASruleKeepLastOfMany = PointTest<"keep_last_of_many", ([](const Point& p) {
  return p.return_number == 1 || p.return_number < p.number_of_returns; })>;
using LASruleKeepMiddle = PointTest<"keep_middle", ([](const Point& p) {
  // Of a pulse with three returns only 2 of 3 passes; a pulse with one or two returns has no
  // middle, so its points are rejected.
  return p.return_number == 1 || p.return_number >= p.number_of_returns; })>;
using LASruleKeepSecondLast = PointTest<"keep_second_last", ([](const Point& p) {
  // The check for two returns or more matters for a return number of 0: without it, 0 of 1 would
  // count as second last, because 1 - 1 is 0.
  return !(p.number_of_returns >= 2 && p.return_number == p.number_of_returns - 1); })>;
using LASruleDropFirst = PointTest<"drop_first", ([](const Point& p) { return p.return_number == 1; })>;
using LASruleDropFirstOfMany = PointTest<"drop_first_of_many", ([](const Point& p) {
  return p.number_of_returns >= 2 && p.return_number == 1; })>;
using LASruleDropLast = PointTest<"drop_last", ([](const Point& p) {
  return p.return_number >= p.number_of_returns; })>;
using LASruleDropLastOfMany = PointTest<"drop_last_of_many", ([](const Point& p) {
  return p.number_of_returns >= 2 && p.return_number >= p.number_of_returns; })>;
using LASruleDropMiddle = PointTest<"drop_middle", ([](const Point& p) {
  // Not the exact opposite of "keep_middle": a return number of 0 in a pulse of three passes both
  // rules.
  return p.return_number > 1 && p.return_number < p.number_of_returns; })>;
using LASruleDropSecondLast = PointTest<"drop_second_last", ([](const Point& p) {
  return p.number_of_returns >= 2 && p.return_number == p.number_of_returns - 1; })>;

// Overlap is one bit among the extended flags, unlike the other flags tested below, which have a
// member each; the keep and the drop rule share this test.
bool overlap(const Point& p) { return (p.extended_classification_flags & ExtendedFields::kOverlap) != 0; }

using LASruleKeepSynthetic = PointTest<"keep_synthetic", ([](const Point& p) { return p.synthetic_flag == 0; }), LAYER_FLAGS>;
using LASruleKeepKeypoint = PointTest<"keep_keypoint", ([](const Point& p) { return p.keypoint_flag == 0; }), LAYER_FLAGS>;
using LASruleKeepWithheld = PointTest<"keep_withheld", ([](const Point& p) { return p.withheld_flag == 0; }), LAYER_FLAGS>;
using LASruleKeepOverlap = PointTest<"keep_overlap", ([](const Point& p) { return !overlap(p); }), LAYER_FLAGS>;
using LASruleDropSynthetic = PointTest<"drop_synthetic", ([](const Point& p) { return p.synthetic_flag == 1; }), LAYER_FLAGS>;
using LASruleDropKeypoint = PointTest<"drop_keypoint", ([](const Point& p) { return p.keypoint_flag == 1; }), LAYER_FLAGS>;
using LASruleDropWithheld = PointTest<"drop_withheld", ([](const Point& p) { return p.withheld_flag == 1; }), LAYER_FLAGS>;
using LASruleDropOverlap = PointTest<"drop_overlap", ([](const Point& p) { return overlap(p); }), LAYER_FLAGS>;
using LASruleKeepEdgeOfFlightLine = PointTest<"keep_edge_of_flight_line", ([](const Point& p) {
  return p.edge_of_flight_line == 0; }), LAYER_FLAGS>;
// clang-format on

struct ScanDirection {
  using Bound = int32_t;
  // FieldRule reports these bits from `needed_layers`, so they have to match the member that `of`
  // reads.
  static constexpr uint32_t kLayers = LAYER_FLAGS;
  static int32_t of(const Point& point) { return point.scan_direction_flag; }
};
struct ScannerChannel {
  using Bound = int32_t;
  // Zero means that rules on this field ask for no layer of their own.
  static constexpr uint32_t kLayers = 0;
  static int32_t of(const Point& point) { return point.extended_scanner_channel; }
};

using LASruleDropScanDirection = Drop<ScanDirection, Equal, "drop_scan_direction">;
using LASruleKeepScannerChannel = Keep<ScannerChannel, Equal, "keep_scanner_channel">;
using LASruleDropScannerChannel = Drop<ScannerChannel, Equal, "drop_scanner_channel">;

// The number of returns of the pulse, which the shortest words name up to five.
template <bool kKeep>
class NumberOfReturns : public LASfilterRule {
 public:
  explicit NumberOfReturns(int32_t count) : count_(count) {}

  std::string_view name() const override {
    constexpr std::array<std::string_view, 5> kKeepNames{
        "keep_single", "keep_double", "keep_triple", "keep_quadruple", "keep_quintuple"};
    constexpr std::array<std::string_view, 5> kDropNames{
        "drop_single", "drop_double", "drop_triple", "drop_quadruple", "drop_quintuple"};
    const auto& names = kKeep ? kKeepNames : kDropNames;
    // Count 1 is at index 0, hence the subtraction. A count outside 1 to 5 has no word of its own
    // and shares the name of five, so a name alone does not tell the count; `print` writes the
    // number for those.
    return count_ >= 1 && count_ <= 5 ? names[static_cast<size_t>(count_ - 1)] : names[4];
  }
  void print(PrintBack& out) const override {
    // A count of 1 to 5 prints as its short word even if it was given as a number:
    // "-keep_number_of_returns 2" comes back as "-keep_double", which builds the same rule.
    if (count_ >= 1 && count_ <= 5) {
      out.word(name());
      return;
    }
    out.word(kKeep ? "keep_number_of_returns" : "drop_number_of_returns");
    out.add(exact_text(count_));
    // Leaves the name of this rule, not the option word just written, as the one the next rule
    // compares with.
    out.set_last_name(name());
  }
  // Comparing with `kKeep` turns the test round: for a count of 2, a point of a double pulse gives
  // true != true when keeping, so it passes, and true != false when dropping, so it is rejected.
  bool rejects(const Point& point) override { return (point.number_of_returns == count_) != kKeep; }

 private:
  int32_t count_;
};

using LASruleKeepNumberOfReturns = NumberOfReturns<true>;
using LASruleDropNumberOfReturns = NumberOfReturns<false>;

// The return numbers or classes to keep or to drop, one bit each.
template <bool kKeep, Name kName, Name kListWord, Name kMaskWord, class Bits, uint32_t kLayers>
class MaskRule : public LASfilterRule {
 public:
  using Mask = Bits;
  // The width also decides which member `rejects` reads, so a mask over another field cannot reuse
  // 16 or 32 bits without a change there.
  static constexpr size_t kWidth = 8 * sizeof(Mask);

  // The bits listed: kept ones or dropped ones.
  explicit MaskRule(uint32_t listed) : listed_(static_cast<Mask>(listed)) {}
  // The "or" of two 16-bit masks is computed as an int, so the result is cast back.
  void add(Mask more) { listed_ = static_cast<Mask>(listed_ | more); }
  Mask bits() const { return listed_; }

  std::string_view name() const override { return kName.view(); }
  // As a list where that builds this rule again; a list would merge with a rule of its kind
  // printed just before, and an empty one means nothing.
  void print(PrintBack& out) const override {
    // The name is compared, not the printed word, since a list merges with any rule of its kind.
    // "-keep_return_mask 2 -keep_return_mask 4 -filter_and" prints as "-keep_return 1
    // -keep_return_mask 4 -filter_and"; with a second list both would become one rule, and
    // "-filter_and" would lack an operand.
    if (listed_ != 0 && out.last_name() != name()) {
      out.word(kListWord.view());
      for (size_t bit = 0; bit < kWidth; ++bit) {
        // Bit numbers are the values themselves: a mask of 10 has bits 1 and 3 set and prints as
        // "1 3".
        if ((uint32_t{listed_} >> bit & 1U) != 0) out.add(std::to_string(bit));
      }
    } else {
      out.word(kMaskWord.view());
      out.add(std::to_string(listed_));
    }
    out.set_last_name(name());
  }
  bool rejects(const Point& point) override {
    // Masks of 16 bits are about return numbers, those of 32 bits about classes.
    const unsigned value = kWidth == 16 ? point.return_number : point.classification;
    // With return numbers 1 and 3 listed the mask is 10. Return 3 finds its bit set, so a keep
    // rule passes it and a drop rule rejects it; return 2 finds 0 and gets the opposite answers.
    return ((uint32_t{listed_} >> value & 1U) != 0) != kKeep;
  }
  uint32_t needed_layers() const override { return kLayers; }

 private:
  Mask listed_;
};

using LASruleKeepReturnMask =
    MaskRule<true, "keep_return_mask", "keep_return", "keep_return_mask", uint16_t, 0>;
using LASruleDropReturnMask =
    MaskRule<false, "drop_return_mask", "drop_return", "drop_return_mask", uint16_t, 0>;
using LASruleKeepClassificationMask =
    MaskRule<true, "keep_classification_mask", "keep_class", "keep_classification_mask", uint32_t,
             LAYER_CLASSIFICATION>;
using LASruleDropClassificationMask =
    MaskRule<false, "drop_classification_mask", "drop_class", "drop_classification_mask", uint32_t,
             LAYER_CLASSIFICATION>;

// Drops extended classes by a set of 256 bits, in which word 0 holds classes 0 to 31 and word 7
// holds 224 to 255. There is no keep form: the parse turns a keep list into its complement first,
// so such a filter prints back as a drop mask.
class LASruleDropExtendedClassificationMask : public LASfilterRule {
 public:
  explicit LASruleDropExtendedClassificationMask(const std::array<uint32_t, 8>& drop)
      : drop_(drop) {}

  std::string_view name() const override { return "drop_extended_classification_mask"; }
  void print(PrintBack& out) const override {
    out.word(name());
    // The highest word goes first, in the order in which `extended_mask` reads them back. The
    // index is tested before it is decreased, since an unsigned index never falls below 0.
    for (size_t word = drop_.size(); word-- > 0;) out.add(std::to_string(drop_[word]));
  }
  bool rejects(const Point& point) override {
    const unsigned value = point.extended_classification;
    // Class 129 is bit 1 of word 4, as 129 / 32 is 4 with 1 left over.
    return (drop_[value / 32] >> (value % 32) & 1U) != 0;
  }
  uint32_t needed_layers() const override { return LAYER_CLASSIFICATION; }

 private:
  std::array<uint32_t, 8> drop_;
};

// A list that merges with a rule of its kind right before it.
template <class Rule>
FilterOption listed(std::vector<std::string_view> words, const char* needs,
                    const Arg<uint32_t>& arg) {
  // `arg` is captured by value because the row keeps this function long after `listed` has
  // returned.
  return custom(std::move(words), needs,
                [arg](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
                  const auto values = take_list(row, arguments, arg);
                  if (!values) return Outcome::kFailed;
                  typename Rule::Mask bits = 0;
                  // Return numbers 1 and 3 give 2 | 8 = 10, and a repeated value changes nothing.
                  // The argument's upper limit, 15 or 31, keeps the shift within the width of the
                  // mask.
                  for (const uint32_t value : *values)
                    bits |= static_cast<decltype(bits)>(1U << value);
                  auto rule = std::make_unique<Rule>(bits);
                  // Two keep rules in a row would reject everything, since each rejects what the
                  // other keeps; merged, "-keep_return 1 -keep_return 2" keeps both. Only the rule
                  // right before is looked at, so a different rule in between prevents the merge.
                  // The name identifies the type, which is what makes the cast below valid, so no
                  // other class may use the same name.
                  if (parse.last() && parse.last()->name() == rule->name()) {
                    // The old bits have to be read before the next line, where the old rule is
                    // taken off and destroyed.
                    rule->add(static_cast<const Rule&>(*parse.last()).bits());
                    parse.take_last();
                  }
                  parse.add(std::move(rule));
                  return Outcome::kBuilt;
                });
}

// A list of extended classes into one of the two sets of the parse.
FilterOption extended(std::vector<std::string_view> words, const char* needs,
                      const Arg<uint32_t>& arg, std::array<uint32_t, 8> FilterParse::*set) {
  return custom(
      std::move(words), needs,
      [arg, set](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
        const auto values = take_list(row, arguments, arg);
        if (!values) return Outcome::kFailed;
        // Adds to the set, so repeated options build up one set wherever they stand among the
        // others. No rule is made here; `LASpointFilter::parse` does that after the last option.
        // The limit of 255 on the argument keeps the index within the eight words.
        for (const uint32_t value : *values) (parse.*set)[value / 32] |= 1U << (value % 32);
        return Outcome::kBuilt;
      });
}

FilterOption extended_mask() {
  constexpr const char* kNeeds = "8 arguments: mask7 mask6 mask5 mask4 mask3 mask2 mask1 mask0";
  return custom({"-drop_extended_classification_mask"}, kNeeds,
                [](const FilterOption& row, OptionArguments& arguments, FilterParse& parse) {
                  // All eight words are asked for before the first is read.
                  if (!row.has(arguments, 8)) return Outcome::kFailed;
                  // Words of 2^31 and more are what they say, not cut to a signed number.
                  for (size_t word = 8; word-- > 0;) {
                    // The first argument is for word 7 and the last for word 0; the name passed
                    // on, such as "mask7", follows that order.
                    const std::optional<uint32_t> mask =
                        row.read(arguments, natural("mask" + std::to_string(word)));
                    if (!mask) return Outcome::kFailed;
                    // Replaces the word, where the list options add to it: classes listed before
                    // this option are lost, and classes listed after it are added.
                    parse.drop_extended[word] = *mask;
                  }
                  return Outcome::kBuilt;
                });
}

Arg<uint32_t> mask_argument() {
  return natural("return_mask")
      .checked([](uint32_t mask, const std::string& word, const std::string&) {
        // 65535 is the largest mask of 16 bits. The rule stores no more than that, so a larger
        // number would silently lose its upper bits.
        if (mask <= 65535) return true;
        report("ERROR: '%s' needs a return_mask between 0 and %u but return_mask is %u\n",
               word.c_str(), 65535U, mask);
        return false;
      });
}

}  // namespace

// Gives `LASpointFilter::parse` a way to make the rule, whose class is visible only in this file.
std::unique_ptr<LASfilterRule> extended_classification_rule(const std::array<uint32_t, 8>& drop) {
  return std::make_unique<LASruleDropExtendedClassificationMask>(drop);
}

// The order of the rows is the order in which `option_words` lists them. In the messages, "%.0s"
// uses up the option word without printing it, so that an alias such as "-keep_class" is reported
// under the fixed name that follows.
std::vector<FilterOption> return_options() {
  const auto count = [](bool keep, int32_t returns) {
    // Captures by value, since the rows outlive the call that builds them. The return type is
    // spelled out because the two branches make different classes.
    return [keep, returns]() -> std::unique_ptr<LASfilterRule> {
      if (keep) return std::make_unique<LASruleKeepNumberOfReturns>(returns);
      return std::make_unique<LASruleDropNumberOfReturns>(returns);
    };
  };
  // clang-format off
  return {
      option<LASruleKeepFirst>({"-keep_first", "-first_only"}),
      option<LASruleKeepFirstOfMany>({"-keep_first_of_many"}),
      option<LASruleKeepLast>({"-keep_last", "-last_only"}),
      option<LASruleKeepLastOfMany>({"-keep_last_of_many"}),
      option<LASruleKeepMiddle>({"-keep_middle"}),
      option<LASruleKeepSecondLast>({"-keep_second_last"}),
      option<LASruleDropFirst>({"-drop_first"}),
      option<LASruleDropFirstOfMany>({"-drop_first_of_many"}),
      option<LASruleDropLast>({"-drop_last"}),
      option<LASruleDropLastOfMany>({"-drop_last_of_many"}),
      option<LASruleDropMiddle>({"-drop_middle"}),
      option<LASruleDropSecondLast>({"-drop_second_last"}),

      listed<LASruleKeepReturnMask>({"-keep_return"}, "at least 1 argument: return_number",
          natural("return_number")
              .message("ERROR: '%.0s-keep_return' needs at least 1 argument: return_number but '%s' is no valid return_number\n")
              .at_most(15, "ERROR: cannot keep return_number %u because it is larger than 15\n")),
      option<LASruleKeepReturnMask>({"-keep_return_mask"}, mask_argument()),
      listed<LASruleDropReturnMask>({"-drop_return"}, "at least 1 argument: return_number",
          natural("return_number")
              .message("ERROR: '%.0s-drop_return' needs at least 1 argument: return_number but '%s' is no valid return_number\n")
              .at_most(15, "ERROR: cannot drop return_number %u because it is larger than 15\n")),
      option<LASruleDropReturnMask>({"-drop_return_mask"}, mask_argument()),
      option<LASruleKeepNumberOfReturns>({"-keep_number_of_returns"}, natural("number_of_returns").kept_as<int32_t>()),
      option_with({"-keep_single"}, count(true, 1)),
      option_with({"-keep_double"}, count(true, 2)),
      option_with({"-keep_triple"}, count(true, 3)),
      option_with({"-keep_quadruple"}, count(true, 4)),
      option_with({"-keep_quintuple"}, count(true, 5)),
      option<LASruleDropNumberOfReturns>({"-drop_number_of_returns"}, any_integer("number"))
          .needing("1 argument: number of returns"),
      option_with({"-drop_single"}, count(false, 1)),
      option_with({"-drop_double"}, count(false, 2)),
      option_with({"-drop_triple"}, count(false, 3)),
      option_with({"-drop_quadruple"}, count(false, 4)),
      option_with({"-drop_quintuple"}, count(false, 5)),

      listed<LASruleKeepClassificationMask>({"-keep_class", "-keep_classification"},
          "at least 1 argument: classification",
          natural("classification")
              .message("ERROR: '%.0s-keep_classification' needs at least 1 argument: classification but '%s' is no valid classification\n")
              .at_most(31, "ERROR: cannot keep classification %u because it is larger than 31\n")),
      option<LASruleKeepClassificationMask>({"-keep_classification_mask"},
          natural("mask").message("ERROR: '%s' needs at least 1 argument: mask but '%s' is no valid mask\n")),
      listed<LASruleDropClassificationMask>({"-drop_class", "-drop_classification"},
          "at least 1 argument: classification",
          natural("classification")
              .message("ERROR: '%.0s-drop_classification' needs at least 1 argument: classification but '%s' is no valid classification\n")
              .at_most(31, "ERROR: cannot drop classification %u because it is larger than 31\n")),
      option<LASruleDropClassificationMask>({"-drop_classification_mask"},
          natural("mask").message("ERROR: '%s' needs at least 1 argument: mask but '%s' is no valid mask\n")),
      extended({"-keep_extended_class", "-keep_extended_classification"},
          "at least a argument: classification",
          natural("classification")
              .message("ERROR: '%.0s-keep_extended_classification' needs at least 1 argument: classification but '%s' is no valid classification\n")
              .at_most(255, "ERROR: cannot keep extended classification %u because it is larger than 255\n"),
          &FilterParse::keep_extended),
      extended({"-drop_extended_class", "-drop_extended_classification"},
          "at least 1 argument: classification",
          natural("classification")
              .message("ERROR: '%.0s-drop_extended_classification' needs at least 1 argument: classification but '%s' is no valid classification\n")
              .at_most(255, "ERROR: cannot drop extended classification %u because it is larger than 255\n"),
          &FilterParse::drop_extended),
      extended_mask(),

      option<LASruleKeepSynthetic>({"-keep_synthetic"}),
      option<LASruleKeepKeypoint>({"-keep_keypoint"}),
      option<LASruleKeepWithheld>({"-keep_withheld"}),
      option<LASruleKeepOverlap>({"-keep_overlap"}),
      option<LASruleDropSynthetic>({"-drop_synthetic"}),
      option<LASruleDropKeypoint>({"-drop_keypoint"}),
      option<LASruleDropWithheld>({"-drop_withheld"}),
      option<LASruleDropOverlap>({"-drop_overlap"}),
      option<LASruleKeepEdgeOfFlightLine>({"-keep_edge_of_flight_line"}),
      option<LASruleDropScanDirection>({"-drop_scan_direction"}, any_integer("scan_direction")),
      option<LASruleKeepScannerChannel>({"-keep_scanner_channel"},
          integer("number").checked([](int32_t channel, const std::string& word, const std::string& text) {
            // A keep rule for a channel that no point has would reject every point, so the number
            // is checked while parsing. Both 0 and 3 are accepted.
            if (channel >= 0 && channel <= 3) return true;
            report("ERROR: '%s' needs 1 argument: number between 0 and 3 so '%s' is not valid\n",
                   word.c_str(), text.c_str());
            return false;
          })),
      option_with({"-drop_scanner_channel"}, [](double channel) {
            // Takes any real number and brings it to 32 bits without a range check, unlike the
            // keep option; a number that matches no channel just drops nothing.
            return std::make_unique<LASruleDropScannerChannel>(truncate_clamped<int32_t>(channel));
          }, any_real("number")),
  };
  // clang-format on
}

}  // namespace quorvel
