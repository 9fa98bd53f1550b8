/*
 * Runs points through an ordered list of rules and combines the data layers that those rules need.
 */
#include "lib/options/filter/point_filter.h"

#include <algorithm>

namespace quorvel {

void LASpointFilter::usage() {}

bool LASpointFilter::parse(Arguments& /*arguments*/) { return true; }

bool LASpointFilter::rejects(const LASpointRecord& point) {
  // Stops at the first rejection, so a later rule with state never sees that point and does not
  // count it.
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

std::string LASpointFilter::print_options() const { return {}; }

Arguments LASpointFilter::option_arguments() const { return {}; }

}  // namespace quorvel
