/*
 * Turns filter options into an ordered list of rules and puts points to that list. One table,
 * joined from the option families and the two combination words, serves both parsing and the
 * listing of known words. During a parse, rules go straight onto the filter's own list, and a
 * combination word takes the last two off and puts one back, like an operator on a stack. Extended
 * classes are collected on the side and become a single drop rule after the last option. The
 * finished list answers for points, resets, layers and print-back by going through its rules in
 * order.
 */
#include "options/filter/point_filter.h"

#include <algorithm>
#include <bit>

#include "options/filter/filter_table.h"

namespace quorvel {
namespace {

// Two rules in one, in postfix order. "-filter_and" rejects only what both reject, so it keeps
// what either keeps; "-filter_or" rejects what either rejects.
template <bool kBothReject>
class Combination : public LASfilterRule {
 public:
  Combination(std::unique_ptr<LASfilterRule> first, std::unique_ptr<LASfilterRule> second)
      : first_(std::move(first)), second_(std::move(second)) {}

  std::string_view name() const override { return kBothReject ? "filter_and" : "filter_or"; }
  // The operands come before the word, as parsing needs them: "-keep_first -drop_last -filter_and"
  // finds both rules on the list when it reaches the last word.
  void print(PrintBack& out) const override {
    first_->print(out);
    second_->print(out);
    out.word(name());
  }
  bool rejects(const LASpointRecord& point) override {
    // The second rule is asked only while the first leaves the answer open: after a rejection for
    // "-filter_and", after a pass for "-filter_or". A second rule with state therefore sees only
    // some of the points, and swapping the operands can change its answers.
    if (kBothReject) return first_->rejects(point) && second_->rejects(point);
    return first_->rejects(point) || second_->rejects(point);
  }
  // Which operand reads the point varies from point to point, so the layers of both are needed.
  uint32_t needed_layers() const override {
    return first_->needed_layers() | second_->needed_layers();
  }
  void reset() override {
    first_->reset();
    second_->reset();
  }

 private:
  std::unique_ptr<LASfilterRule> first_, second_;
};

using LASruleFilterAnd = Combination<true>;
using LASruleFilterOr = Combination<false>;

template <class Rule>
FilterOption combination(std::string_view word) {
  return custom({word}, "",
                [](const FilterOption&, OptionArguments& arguments, FilterParse& parse) {
                  // Taking a rule off an empty list is undefined, hence the check up front. Rules
                  // that the filter held before this parse count too. Extended class options do
                  // not, because their rule is added after the last option: on an empty filter,
                  // "-drop_first -drop_extended_class 129 -filter_and" finds one rule and fails.
                  if (parse.rules.size() < 2) {
                    report("ERROR: '%s' needs to be preceeded by at least two filters\n",
                           arguments.word().c_str());
                    return Outcome::kFailed;
                  }
                  // The rule given last comes off first, so it is the second operand. Exchanging
                  // these two lines would reverse both the order of asking and the print-back.
                  std::unique_ptr<LASfilterRule> second = parse.take_last();
                  std::unique_ptr<LASfilterRule> first = parse.take_last();
                  parse.add(std::make_unique<Rule>(std::move(first), std::move(second)));
                  return Outcome::kBuilt;
                });
}

const std::vector<FilterOption>& filter_options() {
  // Built on first use and kept until the program ends, so references to its rows stay valid
  // between calls.
  static const std::vector<FilterOption> table = [] {
    std::vector<FilterOption> all;
    for (auto family :
         {coordinate_options, return_options, value_options, colour_options, thinning_options}) {
      std::ranges::move(family(), std::back_inserter(all));
    }
    all.push_back(combination<LASruleFilterAnd>("-filter_and"));
    all.push_back(combination<LASruleFilterOr>("-filter_or"));
    return all;
  }();
  return table;
}

// Tells whether a set of extended classes holds anything. A set given as eight zero masks looks
// the same as one never given.
bool any_bit(const std::array<uint32_t, 8>& words) {
  return std::ranges::any_of(words, [](uint32_t word) { return word != 0; });
}

}  // namespace

std::unique_ptr<LASfilterRule> either_keeps(std::unique_ptr<LASfilterRule> first,
                                            std::unique_ptr<LASfilterRule> second) {
  // "And" joins the rejections: a point falls only if both rules reject it, so passing one of them
  // is enough. The result prints as both rules followed by "-filter_and".
  return std::make_unique<LASruleFilterAnd>(std::move(first), std::move(second));
}

void LASpointFilter::usage() {
  // The text is passed as a format string, so a percent sign added here has to be doubled. It is
  // written by hand, not drawn from the table, so a new option needs its own line.
  report(
      "Filter points based on their coordinates.\n"
      "  -keep_tile 631000 4834000 1000 (ll_x ll_y size)\n"
      "  -keep_circle 630250.00 4834750.00 100 (x y radius)\n"
      "  -keep_xy 630000 4834000 631000 4836000 (min_x min_y max_x max_y)\n"
      "  -drop_xy 630000 4834000 631000 4836000 (min_x min_y max_x max_y)\n"
      "  -keep_x 631500.50 631501.00 (min_x max_x)\n"
      "  -drop_x 631500.50 631501.00 (min_x max_x)\n"
      "  -drop_x_below 630000.50 (min_x)\n"
      "  -drop_x_above 630500.50 (max_x)\n"
      "  -keep_y 4834500.25 4834550.25 (min_y max_y)\n"
      "  -drop_y 4834500.25 4834550.25 (min_y max_y)\n"
      "  -drop_y_below 4834500.25 (min_y)\n"
      "  -drop_y_above 4836000.75 (max_y)\n"
      "  -keep_z 11.125 130.725 (min_z max_z)\n"
      "  -drop_z 11.125 130.725 (min_z max_z)\n"
      "  -drop_z_below 11.125 (min_z)\n"
      "  -drop_z_above 130.725 (max_z)\n"
      "  -keep_xyz 620000 4830000 100 621000 4831000 200 (min_x min_y min_z max_x max_y max_z)\n"
      "  -drop_xyz 620000 4830000 100 621000 4831000 200 (min_x min_y min_z max_x max_y max_z)\n"
      "Filter points based on their return numbering.\n"
      "  -keep_first -first_only -drop_first\n"
      "  -keep_last -last_only -drop_last\n"
      "  -keep_second_last -drop_second_last\n"
      "  -keep_first_of_many -keep_last_of_many\n"
      "  -drop_first_of_many -drop_last_of_many\n"
      "  -keep_middle -drop_middle\n"
      "  -keep_return 1 2 3\n"
      "  -drop_return 3 4\n"
      "  -keep_single -drop_single\n"
      "  -keep_double -drop_double\n"
      "  -keep_triple -drop_triple\n"
      "  -keep_quadruple -drop_quadruple\n"
      "  -keep_number_of_returns 5\n"
      "  -drop_number_of_returns 0\n"
      "Filter points based on the scanline flags.\n"
      "  -drop_scan_direction 0\n"
      "  -keep_scan_direction_change\n"
      "  -keep_edge_of_flight_line\n"
      "Filter points based on their intensity.\n"
      "  -keep_intensity 20 380\n"
      "  -drop_intensity_below 20\n"
      "  -drop_intensity_above 380\n"
      "  -drop_intensity_between 4000 5000\n"
      "Filter points based on classifications or flags.\n"
      "  -keep_class 1 3 7\n"
      "  -drop_class 4 2\n"
      "  -keep_extended_class 43\n"
      "  -drop_extended_class 129 135\n"
      "  -drop_synthetic -keep_synthetic\n"
      "  -drop_keypoint -keep_keypoint\n"
      "  -drop_withheld -keep_withheld\n"
      "  -drop_overlap -keep_overlap\n"
      "Filter points based on their user data.\n"
      "  -keep_user_data 1\n"
      "  -drop_user_data 255\n"
      "  -keep_user_data_below 50\n"
      "  -keep_user_data_above 150\n"
      "  -keep_user_data_between 10 20\n"
      "  -drop_user_data_below 1\n"
      "  -drop_user_data_above 100\n"
      "  -drop_user_data_between 10 40\n"
      "Filter points based on their point source ID.\n"
      "  -keep_point_source 3\n"
      "  -keep_point_source_between 2 6\n"
      "  -drop_point_source 27\n"
      "  -drop_point_source_below 6\n"
      "  -drop_point_source_above 15\n"
      "  -drop_point_source_between 17 21\n"
      "Filter points based on their scan angle.\n"
      "  -keep_scan_angle -15 15\n"
      "  -drop_abs_scan_angle_above 15\n"
      "  -drop_abs_scan_angle_below 1\n"
      "  -drop_scan_angle_below -15\n"
      "  -drop_scan_angle_above 15\n"
      "  -drop_scan_angle_between -25 -23\n"
      "Filter points based on their gps time.\n"
      "  -keep_gps_time 11.125 130.725\n"
      "  -drop_gps_time_below 11.125\n"
      "  -drop_gps_time_above 130.725\n"
      "  -drop_gps_time_between 22.0 48.0\n"
      "Filter points based on their RGB/CIR/NIR channels.\n"
      "  -keep_RGB_red 1 1\n"
      "  -drop_RGB_red 5000 20000\n"
      "  -keep_RGB_green 30 100\n"
      "  -drop_RGB_green 2000 10000\n"
      "  -keep_RGB_blue 0 0\n"
      "  -keep_RGB_nir 64 127\n"
      "  -keep_NDVI 0.2 0.7 -keep_NDVI_from_CIR -0.1 0.5\n"
      "  -keep_NDVI_intensity_is_NIR 0.4 0.8 -keep_NDVI_green_is_NIR -0.2 0.2\n"
      "Filter points based on their wavepacket.\n"
      "  -keep_wavepacket 0\n"
      "  -drop_wavepacket 3\n"
      "Filter points based on extra attributes.\n"
      "  -keep_attribute_above 0 5.0\n"
      "  -drop_attribute_below 1 1.5\n"
      "Filter points with simple thinning.\n"
      "  -keep_every_nth 2 -drop_every_nth 3\n"
      "  -keep_random_fraction 0.1\n"
      "  -keep_random_fraction 0.1 4711\n"
      "  -thin_with_grid 1.0\n"
      "  -thin_pulses_with_time 0.0001\n"
      "  -thin_points_with_time 0.000001\n"
      "Boolean combination of filters.\n"
      "  -filter_and\n");
}

std::vector<std::string_view> LASpointFilter::option_words() {
  std::vector<std::string_view> words;
  for (const FilterOption& row : filter_options()) {
    // A row may have several words for one option, such as "-keep_first" and "-first_only"; each
    // gets its own entry.
    words.insert(words.end(), row.words.begin(), row.words.end());
  }
  return words;
}

bool LASpointFilter::parse(Arguments& arguments) {
  // Holds a reference to the list of the filter, not a copy: a second parse adds to the rules of
  // the first, and rules built before an error are not taken back here.
  FilterParse parse{rules_};
  const ParseEnd end = parse_with_table(std::span(filter_options()), arguments, parse, usage);
  // A request for help counts as success, any other early end as failure. Either way the collected
  // extended classes are left without a rule.
  if (end != ParseEnd::kDone) return end == ParseEnd::kHelp;
  if (any_bit(parse.keep_extended)) {
    if (any_bit(parse.drop_extended)) {
      report(
          "ERROR: cannot use '-drop_extended_class' and '-keep_extended_class' simultaneously\n");
      return false;
    }
    for (size_t i = 0; i < parse.drop_extended.size(); ++i) {
      // Keeping a set means dropping its complement. For "-keep_extended_class 43", bit 11 of word
      // 1 is set, so word 1 becomes 0xFFFFF7FF and the other seven 0xFFFFFFFF. If all 256 classes
      // are kept, the complement is empty and no rule is added below.
      parse.drop_extended[i] = ~parse.keep_extended[i];
    }
  }
  if (any_bit(parse.drop_extended)) add_rule(extended_classification_rule(parse.drop_extended));
  return true;
}

bool LASpointFilter::rejects(const LASpointRecord& point) {
  // An empty list rejects nothing. A rule with state does not see the points that an earlier rule
  // has rejected, so the order of the options matters to it.
  return std::ranges::any_of(rules_, [&point](const auto& rule) { return rule->rejects(point); });
}

void LASpointFilter::reset() {
  for (const auto& rule : rules_) rule->reset();
}

uint32_t LASpointFilter::needed_layers() const {
  uint32_t layers = 0;
  for (const auto& rule : rules_) layers |= rule->needed_layers();
  return layers;
}

void LASpointFilter::print(PrintBack& out) const {
  // All rules write to the same `out`, which remembers the name of the rule before; mask rules
  // rely on that to choose their form.
  for (const auto& rule : rules_) rule->print(out);
}

std::string LASpointFilter::print_options() const {
  PrintBack out;
  print(out);
  return out.text();
}

Arguments LASpointFilter::option_arguments() const {
  PrintBack out;
  print(out);
  return out.arguments();
}

}  // namespace quorvel
