#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "options/arguments.h"
#include "options/option_table.h"
#include "point/point_record.h"

namespace quorvel {

// One test of a point.
class LASfilterRule {
 public:
  virtual ~LASfilterRule() = default;

  // The option word without its '-' that a print-back begins with.
  virtual std::string_view name() const = 0;
  // Appends the options that rebuild this rule; the base prints its name alone.
  virtual void print(PrintBack& out) const { out.word(name()); }
  virtual bool rejects(const LASpointRecord& point) = 0;
  // The decompression-mask bits of what the rule reads.
  virtual uint32_t needed_layers() const { return 0; }
  // Forgets the points seen so far.
  virtual void reset() {}
};

// Decides which points a reader delivers: an ordered list of rules, built from options.
class LASpointFilter {
 public:
  static void usage();
  // Every option word that the filter knows.
  static std::vector<std::string_view> option_words();

  // Builds rules from the filter options and blanks them. False after an error message.
  bool parse(Arguments& arguments);
  void add_rule(std::unique_ptr<LASfilterRule> rule) { rules_.push_back(std::move(rule)); }
  bool empty() const { return rules_.empty(); }
  void clear() { rules_.clear(); }

  // Asks the rules in order until one rejects.
  bool rejects(const LASpointRecord& point);
  // Makes the rules with state forget the points they have seen.
  void reset();
  uint32_t needed_layers() const;

  // The options that rebuild this filter: as a text, and as separate arguments.
  void print(PrintBack& out) const;
  std::string print_options() const;
  Arguments option_arguments() const;

 private:
  std::vector<std::unique_ptr<LASfilterRule>> rules_;
};

}  // namespace quorvel
