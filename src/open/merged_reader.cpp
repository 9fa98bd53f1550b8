/*
 * Presents several files of one format as a single point stream, in two passes over the files.
 * open reads every header and folds them into one with summed counts, a common box and one
 * scaling; reading then reopens the files in turn. read_next_point draws from current_, asks
 * switch_to_next_file for another reader when that one runs out, and requantizes points whose file
 * kept a different scaling. The settled scaling reaches the second pass through reading_, so open
 * must run after the names are added and before any point is read.
 */
#include "open/merged_reader.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <utility>

#include "open/box_fitting.h"
#include "open/input_opener.h"
#include "platform/file.h"

namespace quorvel {
namespace {

uint64_t legacy_or_extended(uint32_t legacy, uint64_t extended) {
  return legacy != 0 ? legacy : extended;
}

// The extended counts take the legacy ones where those are set.
void carry_legacy_counts(LASheader& header) {
  header.extended_number_of_point_records =
      legacy_or_extended(header.number_of_point_records, header.extended_number_of_point_records);
  for (size_t r = 0; r < header.number_of_points_by_return.size(); ++r) {
    header.extended_number_of_points_by_return[r] = legacy_or_extended(
        header.number_of_points_by_return[r], header.extended_number_of_points_by_return[r]);
  }
}

// Of the readers that can seek to a point: an index beside a raster, which cannot, could only end
// the reading.
bool takes_index_beside(const ReaderKind& kind) {
  return kind.is("las") || kind.is("bin") || kind.is("ply") || kind.is("qfit");
}

}  // namespace

// A header that counts in its legacy fields counts all points there, wherever their own files
// counted them; a sum beyond them leaves them 0.
void LASreaderMerged::update_legacy_counts() {
  if (!counts_in_legacy_fields_) return;
  // The extended counts are the running sums and the legacy ones are derived from them, so this
  // has to follow each change to the sums. A sum of 4294967295 still fits; 4294967296 becomes 0.
  const auto legacy = [](uint64_t count) {
    return count <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(count) : 0;
  };
  header.number_of_point_records = legacy(header.extended_number_of_point_records);
  for (size_t r = 0; r < header.number_of_points_by_return.size(); ++r) {
    header.number_of_points_by_return[r] = legacy(header.extended_number_of_points_by_return[r]);
  }
}

bool LASreaderMerged::add_file_name(const std::string& name) {
  if (!File::open_for_reading(name)) {
    report("ERROR: file '%s' cannot be opened\n", name.c_str());
    return false;
  }
  const ReaderKind& kind = reader_kind_of(name);
  // Kinds are compared by address, which relies on reader_kind_of giving the same object for the
  // same format. The first accepted name fixes the kind, and a refused name leaves kind_ and
  // files_ as they were.
  if (kind_ && kind_ != &kind) {
    report("ERROR: cannot mix %s with %s. skipping '%s' ...\n", kind_->title, kind.title,
           name.c_str());
    return false;
  }
  kind_ = &kind;
  files_.push_back({.name = name, .box = {}});
  return true;
}

void LASreaderMerged::set_files_are_flightlines(int first) {
  files_are_flightlines_ = first;
  // One source ID cannot stand for files that are numbered separately. take_first_header clears it
  // again, because open replaces the whole header.
  if (first != 0) header.file_source_ID = 0;
}

void LASreaderMerged::set_apply_file_source_ID(bool apply) {
  apply_file_source_ID_ = apply;
  if (apply) header.file_source_ID = 0;
}

bool LASreaderMerged::open() {
  if (files_.empty()) {
    report("ERROR: no valid file names\n");
    return false;
  }
  // Each file is opened for its header first, and read later.
  for (const Input& input : files_) {
    if (!can_read_twice(input.name)) return false;
  }
  close();
  header.clear();
  point_count = 0;
  rescale_ = reoffset_ = false;
  bool first_has_attributes = false;
  for (size_t i = 0; i < files_.size(); ++i) {
    // Later files need their header alone, unless their attributes are to be compared.
    const std::unique_ptr<LASreader> reader = open_for_header(i, i > 0 && !first_has_attributes);
    if (!reader) return false;
    Input& input = files_[i];
    input.empty = reader->point_count == 0;
    input.box = reader->header.bounding_box();
    input.box_is_complete = reader->bounding_box_is_complete();
    if (i == 0) {
      format_code_ = reader->format_code();
      first_has_attributes = reader->header.attribute_set.attribute_count() > 0;
      point_count = reader->point_count;
      take_first_header(std::move(reader->header));
    } else if (!input.empty) {
      // The count has to grow before add_header runs, since that method compares the new sum with
      // this file's own count. An empty later file is left out, so its box and scaling cannot
      // widen the merged box or force a rescale.
      if (!add_point_count(reader->point_count, input.name)) return false;
      add_header(reader->header);
    }
    reader->close();
  }
  if (point_count > std::numeric_limits<uint32_t>::max() && header.version_minor < 4) {
    report("WARNING: on-the-fly merged LAS 1.%d files contain too many points (%" PRId64
           ") for single LAS 1.%d file.\n",
           header.version_minor, point_count, header.version_minor);
  }
  if (const auto& presets = settings_.rescaling.scale_factors) {
    for (const Axis axis : kAxes) {
      // A preset of 0 leaves the axis as it was merged, since 0 cannot serve as a scale factor.
      // The offsets below have no such marker: a preset of 0 there is a real offset.
      if ((*presets)[axis] != 0 && (*presets)[axis] != header.scale_factor(axis)) {
        header.scale_factor(axis) = (*presets)[axis];
        rescale_ = true;
      }
    }
  }
  if (const auto& presets = settings_.rescaling.offsets) {
    for (const Axis axis : kAxes) {
      if ((*presets)[axis] != header.offset(axis)) {
        header.offset(axis) = (*presets)[axis];
        reoffset_ = true;
      }
    }
  }
  if (!header.init_point(point)) return false;
  const ScalingChange change = fit_scaling_to_box(header);
  rescale_ |= change.rescale;
  reoffset_ |= change.reoffset;
  // Filled only where something differs. When the files already agree with the merged scaling it
  // stays empty, and they are read in their own.
  reading_ = {};
  if (rescale_) reading_.scale_factors = header.scale_factors();
  if (reoffset_) reading_.offsets = header.offsets();
  points_read = 0;
  next_file_index_ = 0;
  return true;
}

// The count is kept in 64 signed bits, the most that a LAS header's count is read as.
bool LASreaderMerged::add_point_count(int64_t count, const std::string& name) {
  // Subtracting on the right keeps the test itself from overflowing: with the sum 10 short of the
  // limit, 10 more points are accepted and 11 are refused.
  if (count > std::numeric_limits<int64_t>::max() - point_count) {
    report("ERROR: file '%s' brings the merged point count above %" PRId64 "\n", name.c_str(),
           std::numeric_limits<int64_t>::max());
    return false;
  }
  point_count += count;
  return true;
}

std::unique_ptr<LASreader> LASreaderMerged::open_for_header(size_t index, bool header_only) {
  ReaderSettings settings = settings_;
  settings.las.header_only = header_only;
  // Text has no scaling of its own to compare: it takes the presets.
  if (!kind_->is("txt")) settings.rescaling = {};
  std::unique_ptr<LASreader> reader = kind_->open(files_[index].name, settings);
  if (!reader) {
    report("ERROR: could not open lasreader%s for file '%s'\n", kind_->name,
           files_[index].name.c_str());
  }
  return reader;
}

void LASreaderMerged::take_first_header(LASheader&& first) {
  if (first.vlr_lastiling && first.vlr_lastiling->buffered()) {
    report("WARNING: first file is a buffered tile. maybe remove buffers first?\n");
  }
  first.vlr_lastiling.reset();
  header = std::move(first);
  counts_in_legacy_fields_ = header.number_of_point_records != 0;
  carry_legacy_counts(header);
  if (files_are_flightlines_ != 0 || apply_file_source_ID_) header.file_source_ID = 0;
}

void LASreaderMerged::add_header(const LASheader& other) {
  // point_count already includes this file, so equality means that the sum before it was 0: 0 +
  // 100 equals 100, but 40 + 100 does not. This file's counts, box and scaling then replace those
  // of the empty files instead of being joined to a box without points.
  if (static_cast<uint64_t>(point_count) == static_cast<uint64_t>(other.point_count())) {
    // Every file before was empty.
    header.number_of_point_records = other.number_of_point_records;
    header.number_of_points_by_return = other.number_of_points_by_return;
    header.extended_number_of_point_records = other.extended_number_of_point_records;
    header.extended_number_of_points_by_return = other.extended_number_of_points_by_return;
    header.bounding_box() = other.bounding_box();
    header.scale_offset() = other.scale_offset();
    counts_in_legacy_fields_ = header.number_of_point_records != 0;
    carry_legacy_counts(header);
  } else {
    header.bounding_box().include(other.bounding_box());
    header.extended_number_of_point_records +=
        legacy_or_extended(other.number_of_point_records, other.extended_number_of_point_records);
    for (size_t r = 0; r < header.extended_number_of_points_by_return.size(); ++r) {
      if (r < header.number_of_points_by_return.size()) {
        header.extended_number_of_points_by_return[r] += legacy_or_extended(
            other.number_of_points_by_return[r], other.extended_number_of_points_by_return[r]);
      } else if (header.version_minor >= 4) {
        header.extended_number_of_points_by_return[r] +=
            other.extended_number_of_points_by_return[r];
      }
    }
    update_legacy_counts();
  }
  // After the replacing branch both headers agree and neither flag is raised. After the joining
  // branch, one differing file is enough to have all files read under the merged scaling.
  rescale_ |= header.scale_factors() != other.scale_factors();
  reoffset_ |= header.offsets() != other.offsets();
  compare_layouts(other);
}

void LASreaderMerged::compare_layouts(const LASheader& other) {
  // std::exchange is reached only when the values differ, and it returns the old flag while
  // setting it, so the warning appears once however many files differ.
  if (header.point_data_format != other.point_data_format &&
      !std::exchange(point_type_change_, true)) {
    report("WARNING: files have different point types: %d vs %d\n", header.point_data_format,
           other.point_data_format);
  }
  if (header.point_data_record_length != other.point_data_record_length &&
      !std::exchange(point_size_change_, true)) {
    report("WARNING: files have different point sizes: %d vs %d\n", header.point_data_record_length,
           other.point_data_record_length);
  }
  const auto ours = header.attribute_set.attributes();
  const auto theirs = other.attribute_set.attributes();
  if (attribute_change_) return;
  if (ours.size() != theirs.size()) {
    report("WARNING: files have different number of attributes: %zu vs %zu\n", ours.size(),
           theirs.size());
    attribute_change_ = true;
    return;
  }
  for (size_t a = 0; a < ours.size(); ++a) {
    if (!(ours[a] == theirs[a])) {
      report("WARNING: files have different attribute %zu\n", a);
      attribute_change_ = true;
    }
  }
}

bool LASreaderMerged::bounding_box_is_complete() const {
  return std::ranges::all_of(files_, &Input::box_is_complete);
}

void LASreaderMerged::close() {
  if (current_) current_->close();
}

bool LASreaderMerged::read_next_point() {
  // Loops until some file yields a point, so a file that gives none is passed over without ending
  // the stream.
  for (;;) {
    if (!current_ && !switch_to_next_file()) return false;
    if (current_->read_point()) break;
    if (current_->failed()) {
      // The points of the files after a damaged one would leave a gap unnoticed.
      current_.reset();
      // With the index at the end, a further call finds no file and cannot resume behind the
      // damage.
      next_file_index_ = files_.size();
      return fail();
    }
    add_what_reading_found();
    current_->close();
    current_.reset();
    point.zero();
  }
  point.copy_values_from(current_->point);
  // The copied coordinates are still integers in the file's own scaling. With equal offsets, 1234
  // at a scale of 0.01 means 12.34 and has to become 12340 at 0.001.
  if (current_needs_requantizing_ && !requantize_point(current_->header.scale_offset())) {
    return false;
  }
  ++points_read;
  return true;
}

// Where a file tells its counts and its box only once it has been read.
void LASreaderMerged::add_what_reading_found() {
  const LASheader& read = current_->header;
  const bool text_counted = kind_->is("txt") && !settings_.text.populate_header;
  // Other kinds gave their counts and box to open, and adding them again would count them twice.
  // For bin the total is left alone too; only its returns and its box are added.
  if (!kind_->is("bin") && !text_counted) return;
  if (text_counted) header.extended_number_of_point_records += read.number_of_point_records;
  for (size_t r = 0; r < header.number_of_points_by_return.size(); ++r) {
    header.extended_number_of_points_by_return[r] += read.number_of_points_by_return[r];
  }
  update_legacy_counts();
  header.bounding_box().include(read.bounding_box());
}

bool LASreaderMerged::misses_area(const Input& input) const {
  // A reader that knows its box only in part may not know its count either.
  if (!area_ || !input.box_is_complete) return false;
  if (input.empty) return true;
  const BoundingBox& area = header.bounding_box();
  // A file that just touches a lower edge is still opened. Upper edges are inclusive for a
  // rectangle alone: with area.max_x at 1000, a file whose min_x is 1000 is opened for a rectangle
  // and passed over for a tile.
  if (input.box.max_x < area.min_x || input.box.max_y < area.min_y) return true;
  if (std::holds_alternative<RectangleArea>(*area_)) {
    return input.box.min_x > area.max_x || input.box.min_y > area.max_y;
  }
  return input.box.min_x >= area.max_x || input.box.min_y >= area.max_y;
}

bool LASreaderMerged::switch_to_next_file() {
  while (next_file_index_ < files_.size()) {
    // Advanced before the tests, so a file that is passed over uses up its position too: with
    // numbering from 5, the third file gets 7 even when the second was not opened.
    const size_t i = next_file_index_++;
    const Input& input = files_[i];
    if (misses_area(input)) continue;
    ReaderSettings settings = settings_;
    settings.rescaling = reading_;
    current_ = kind_->open(input.name, settings);
    if (!current_) {
      next_file_index_ = files_.size();
      return fail("ERROR: could not open lasreader%s for file '%s'\n", kind_->name,
                  input.name.c_str());
    }
    if (takes_index_beside(*kind_)) attach_index(*current_, input.name);
    current_needs_requantizing_ = current_->header.scale_offset() != header.scale_offset();
    // Stamping goes through the transform, so without one no ID is set here. Numbering wins over
    // the file source IDs when both are on.
    if (transform_ && files_are_flightlines_ != 0) {
      transform_->set_point_source(
          static_cast<uint16_t>(files_are_flightlines_ + static_cast<int64_t>(i)));
    } else if (transform_ && apply_file_source_ID_) {
      transform_->set_point_source(current_->header.file_source_ID);
    }
    current_->set_filter(filter_);
    current_->set_transform(transform_);
    if (area_) current_->set_area(*area_);
    return true;
  }
  return false;
}

}  // namespace quorvel
