#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "options/filter/point_filter.h"
#include "options/option_table.h"

// What the tables of the filter families share.

namespace quorvel {

// What one parse of the filter options builds into.
struct FilterParse {
  std::vector<std::unique_ptr<LASfilterRule>>& rules;
  // The extended classes to keep and to drop, one bit each; they become one rule at the end.
  std::array<uint32_t, 8> keep_extended{};
  std::array<uint32_t, 8> drop_extended{};

  void add(std::unique_ptr<LASfilterRule> rule) { rules.push_back(std::move(rule)); }
  // Takes the last rule off the list.
  std::unique_ptr<LASfilterRule> take_last() {
    std::unique_ptr<LASfilterRule> last = std::move(rules.back());
    rules.pop_back();
    return last;
  }
  const LASfilterRule* last() const { return rules.empty() ? nullptr : rules.back().get(); }
};

using FilterOption = OptionRow<FilterParse>;

// The row of an option that builds a `Rule` from its arguments.
template <class Rule, class... T>
FilterOption option(std::vector<std::string_view> words, Arg<T>... args) {
  return option_made<FilterParse>(
      std::move(words), [](T... values) { return std::make_unique<Rule>(values...); },
      std::move(args)...);
}

// The row of an option that builds what `make` answers for its arguments.
template <class... T>
FilterOption option_with(std::vector<std::string_view> words, auto make, Arg<T>... args) {
  return option_made<FilterParse>(std::move(words), make, std::move(args)...);
}

inline FilterOption custom(std::vector<std::string_view> words, std::string needs,
                           FilterOption::Build build) {
  return option_custom<FilterParse>(std::move(words), std::move(needs), std::move(build));
}

// Reads a list of one value or more: the first is required, and others follow as long as the next
// argument begins with a digit. Nothing after an error message.
template <class T>
std::optional<std::vector<T>> take_list(const FilterOption& row, OptionArguments& arguments,
                                        const Arg<T>& arg) {
  if (!row.has(arguments, 1)) return std::nullopt;
  std::vector<T> values;
  do {
    const std::optional<T> value = row.read(arguments, arg);
    if (!value) return std::nullopt;
    values.push_back(*value);
  } while (arguments.peek()[0] >= '0' && arguments.peek()[0] <= '9');
  return values;
}

// The families, each in its own file.
std::vector<FilterOption> coordinate_options();
std::vector<FilterOption> return_options();
std::vector<FilterOption> value_options();
std::vector<FilterOption> colour_options();
std::vector<FilterOption> thinning_options();

// The rule that keeps what either of the two keeps.
std::unique_ptr<LASfilterRule> either_keeps(std::unique_ptr<LASfilterRule> first,
                                            std::unique_ptr<LASfilterRule> second);

// The one rule of the extended classes to drop, each a bit of the eight words.
std::unique_ptr<LASfilterRule> extended_classification_rule(const std::array<uint32_t, 8>& drop);

}  // namespace quorvel
