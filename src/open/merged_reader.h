#pragma once

#include <memory>
#include <string>
#include <vector>

#include "io/reader.h"
#include "open/reader_kind.h"

namespace quorvel {

// Reads several files of one format as one stream of points. Opening reads every file's header
// for one merged header: the first file's records, the counts and the box of all, and the scale
// factors and offsets that all points are then delivered under. Reading opens the files one after
// the other, each through the filter, the transform and the area, and passes over the files whose
// box misses the area.
class LASreaderMerged final : public LASreader {
 public:
  // `settings.rescaling` presets the merged scale factors and offsets.
  explicit LASreaderMerged(const ReaderSettings& settings) : settings_(settings) {}

  // Refuses a name that cannot be opened, or whose format differs from the first name's.
  bool add_file_name(const std::string& name);
  size_t file_count() const { return files_.size(); }

  // Stamps point source IDs counting up from `first`, one for each file; 0 stamps none.
  void set_files_are_flightlines(int first);
  // Stamps each file's file source ID.
  void set_apply_file_source_ID(bool apply);

  // False after an error message.
  bool open();

  // Both are handed to each file's reader.
  void set_filter(LASpointFilter* filter) override { filter_ = filter; }
  void set_transform(LASpointTransform* transform) override { transform_ = transform; }
  // Makes the area the header's box; each file's reader applies it.
  void set_area(const Area& area) override { record_area(area, kTileMargin); }
  bool bounding_box_is_complete() const override;

  FormatCode format_code() const override { return format_code_; }
  void close() override;

 protected:
  bool read_next_point() override;

 private:
  // A tile's upper bounds stay this many raw units short of its upper edges.
  static constexpr double kTileMargin = 0.001F;

  struct Input {
    std::string name;
    BoundingBox box;  // In x and y only.
    bool box_is_complete = true;
    bool empty = false;
  };

  std::unique_ptr<LASreader> open_for_header(size_t index, bool header_only);
  // False after an error message when the sum no longer fits the count.
  bool add_point_count(int64_t count, const std::string& name);
  void take_first_header(LASheader&& first);
  void add_header(const LASheader& other);
  void compare_layouts(const LASheader& other);
  bool misses_area(const Input& input) const;
  bool switch_to_next_file();
  void add_what_reading_found();
  void update_legacy_counts();

  ReaderSettings settings_;
  const ReaderKind* kind_ = nullptr;
  std::vector<Input> files_;
  std::unique_ptr<LASreader> current_;
  bool current_needs_requantizing_ = false;
  size_t next_file_index_ = 0;
  int files_are_flightlines_ = 0;
  bool apply_file_source_ID_ = false;
  bool rescale_ = false, reoffset_ = false;
  bool counts_in_legacy_fields_ = false;
  Rescaling reading_;  // What each file is read with.
  FormatCode format_code_ = FormatCode::kNone;
  bool point_type_change_ = false, point_size_change_ = false, attribute_change_ = false;
};

}  // namespace quorvel
