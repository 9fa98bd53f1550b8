#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/arguments.h"
#include "options/filter/point_filter.h"
#include "options/option_table.h"
#include "point/point_record.h"

namespace quorvel {

// One edit of a point.
class LAStransformOp {
 public:
  virtual ~LAStransformOp() = default;

  // The option word without its '-' that a print-back begins with.
  virtual std::string_view name() const = 0;
  // Appends the options that rebuild this operation; the base prints its name alone.
  virtual void print(PrintBack& out) const { out.word(name()); }
  virtual void transform(LASpointRecord& point) = 0;
  // The decompression-mask bits of what the operation reads.
  virtual uint32_t needed_layers() const { return 0; }
  // Forgets the points seen so far.
  virtual void reset() {}
};

// Edits the points that a reader delivers: an ordered list of operations, built from options.
class LASpointTransform {
 public:
  static void usage();
  // Every option word that the transform knows; some stand for any word that begins with them.
  static std::vector<std::string_view> option_words();

  // Builds operations from the transform options and blanks them. False after an error message.
  bool parse(Arguments& arguments);
  void add_op(std::unique_ptr<LAStransformOp> op) { ops_.push_back(std::move(op)); }
  bool empty() const { return ops_.empty(); }

  // Whether "-filtered_transform" asked for a filter that selects the points to edit.
  bool filtered() const { return filtered_; }
  void set_filter(std::unique_ptr<LASpointFilter> filter) {
    filter_ = std::move(filter);
    if (!filter_) filtered_ = false;
  }

  // Stamps every point with this ID from now on, in place of the first "-set_point_source"
  // operation, or after all operations when there is none; a later call changes the ID. The stamp
  // belongs to the reader options and is not printed back.
  void set_point_source(uint16_t point_source_id);

  void transform(LASpointRecord& point);
  // Makes the operations and the filter forget the points they have seen.
  void reset();
  uint32_t needed_layers() const;

  // The options that rebuild this transform and its filter: as a text, and as separate arguments.
  void print(PrintBack& out) const;
  std::string print_options() const;
  Arguments option_arguments() const;

 private:
  std::vector<std::unique_ptr<LAStransformOp>> ops_;
  std::unique_ptr<LASpointFilter> filter_;
  struct Stamp {
    uint16_t id;
    size_t at;      // The place in `ops_` where it is given.
    bool replaces;  // Whether it stands for the operation at that place.
  };
  std::optional<Stamp> stamp_;
  bool filtered_ = false;
};

}  // namespace quorvel
