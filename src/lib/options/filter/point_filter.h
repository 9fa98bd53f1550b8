#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/model/point/point_record.h"
#include "lib/options/arguments.h"

namespace quorvel {

// One test of a point.
class LASfilterRule {
 public:
  virtual ~LASfilterRule() = default;

  virtual bool rejects(const LASpointRecord& point) = 0;
  virtual uint32_t needed_layers() const { return 0; }
  virtual void reset() {}
};

// Decides which points a reader delivers: an ordered list of rules, built from options.
class LASpointFilter {
 public:
  static void usage();

  // Builds rules from the filter options and blanks them. False after an error message.
  bool parse(Arguments& arguments);
  void add_rule(std::unique_ptr<LASfilterRule> rule) { rules_.push_back(std::move(rule)); }
  bool empty() const { return rules_.empty(); }

  // Asks the rules in order until one rejects.
  bool rejects(const LASpointRecord& point);
  // Makes the rules with state forget the points they have seen.
  void reset();
  uint32_t needed_layers() const;

  // The options that rebuild this filter: as a text, and as separate arguments.
  std::string print_options() const;
  Arguments option_arguments() const;

 private:
  std::vector<std::unique_ptr<LASfilterRule>> rules_;
};

}  // namespace quorvel
