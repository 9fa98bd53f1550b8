/*
 * Delivers the points of a main file and then those of its neighbours that fall in a band around
 * it. Opening does the heavy work: it opens the main file, makes sure of its box, widens that to
 * the band, reads the neighbours through to the end into packed blocks, and then fits the scaling
 * to the grown box. Reading drains the main reader first and unpacks the blocks after it. Names,
 * filter and transform have to be in place before `open`, since the neighbours are read there.
 * Stored records keep the neighbours' scaling until delivery, so a point may have to move from
 * either of two scalings to the header's.
 */
#include "open/buffered_reader.h"

#include <limits>

#include "open/box_fitting.h"
#include "open/input_opener.h"
#include "open/merged_reader.h"
#include "platform/file.h"
#include "platform/text.h"
#include "point/raw_items.h"

namespace quorvel {

namespace {

// Tries the file by opening it for reading; the handle is a temporary and is closed again at once.
bool can_be_opened(const std::string& name) {
  if (File::open_for_reading(name)) return true;
  report("ERROR: file '%s' cannot be opened\n", name.c_str());
  return false;
}

// The file's own counts and box.
LASoriginal original_of(const LASheader& header) {
  LASoriginal original;
  static_cast<BoundingBox&>(original) = header.bounding_box();
  // Below minor version 4 the counts come from the 32-bit fields, and return slots past the end of
  // that shorter array keep the value `LASoriginal` gives them. From 4 on only the extended fields
  // are read, even if the older ones are filled too.
  if (header.version_minor < 4) {
    original.number_of_point_records = header.number_of_point_records;
    for (size_t r = 0; r < header.number_of_points_by_return.size(); ++r) {
      original.number_of_points_by_return[r] = header.number_of_points_by_return[r];
    }
  } else {
    original.number_of_point_records =
        static_cast<int64_t>(header.extended_number_of_point_records);
    for (size_t r = 0; r < header.extended_number_of_points_by_return.size(); ++r) {
      original.number_of_points_by_return[r] =
          static_cast<int64_t>(header.extended_number_of_points_by_return[r]);
    }
  }
  return original;
}

// Opens one file as the opener would, with the index beside it.
std::unique_ptr<LASreader> open_file(const std::string& name, const ReaderSettings& settings) {
  const ReaderKind& kind = reader_kind_of(name);
  std::unique_ptr<LASreader> reader = kind.open(name, settings);
  if (!reader) {
    report("ERROR: cannot open lasreader%s with file name '%s'\n", kind.name, name.c_str());
    return nullptr;
  }
  attach_index(*reader, name);
  return reader;
}

}  // namespace

void report_buffer_around_strips() {
  report(
      "ERROR: '-buffered' cannot be used with two strips: it would add the points of each strip "
      "to the other. use it in tile mode.\n");
}

bool LASreaderBuffered::add_main_file_name(const std::string& name) {
  if (!can_be_opened(name)) return false;
  main_name_ = name;
  return true;
}

bool LASreaderBuffered::add_neighbor_file_name(const std::string& name) {
  if (!can_be_opened(name)) return false;
  neighbor_names_.push_back(name);
  return true;
}

void LASreaderBuffered::set_filter(LASpointFilter* filter) {
  filter_ = filter;
  // After `open` this reaches the main file's reader alone: the neighbours were filtered while
  // they were being buffered.
  if (current_) current_->set_filter(filter);
}

void LASreaderBuffered::set_transform(LASpointTransform* transform) {
  transform_ = transform;
  if (current_) current_->set_transform(transform);
}

FormatCode LASreaderBuffered::format_code() const { return format_code_; }

void LASreaderBuffered::close() {
  if (current_) current_->close();
}

bool LASreaderBuffered::open() {
  if (main_name_.empty()) {
    report("ERROR: no input name\n");
    return false;
  }
  current_ = open_file(main_name_, settings_);
  if (!current_) {
    report("ERROR: opening '%s'\n", main_name_.c_str());
    return false;
  }
  format_code_ = current_->format_code();
  current_->set_filter(filter_);
  current_->set_transform(transform_);
  // From here on this reader has its own copy of the header. The counts, box and scaling change in
  // the copy, while `current_->header` goes on describing the file.
  header = current_->header;
  // Both start as the file's scaling. `buffer_neighbors` replaces the second with the one its
  // records are really in.
  main_scaling_ = buffered_scaling_ = header.scale_offset();
  if (!header.init_point(point)) return false;

  if (!neighbor_names_.empty()) {
    if (!current_->bounding_box_is_complete() && !find_true_box()) {
      report("ERROR: cannot find the bounding box of '%s'\n", main_name_.c_str());
      return false;
    }
    // The bound is rounded to single precision before the buffer is added, so the band's edges are
    // as coarse as a float is at that size. Near 4000000 the steps are 0.25: a `min_y` of
    // 4000000.1 with a buffer of 50 gives 3999950, not 3999950.1.
    const auto widened = [](double bound, float by) {
      return static_cast<double>(static_cast<float>(bound) + by);
    };
    const RectangleArea band{
        widened(header.min_x, -buffer_size_), widened(header.min_y, -buffer_size_),
        widened(header.max_x, buffer_size_), widened(header.max_y, buffer_size_)};
    // Has to stand between the two steps around it: after `find_true_box`, so that the box kept is
    // the true one, and before `buffer_neighbors`, which adds the neighbours to the same counts
    // and box.
    header.vlr_lasoriginal = original_of(header);
    const std::unique_ptr<LASreader> neighbors = open_neighbors(band);
    if (!neighbors) {
      report("ERROR: opening neighbor '%s'\n", neighbor_names_.front().c_str());
      return false;
    }
    if (!buffer_neighbors(*neighbors)) return false;
  }
  // Waits until the neighbours have widened the box, as they can push it beyond what the file's
  // own scaling can hold.
  fit_scaling_to_box(header);
  // Compared with the final scaling, so these lines must follow the fitting. If the file and the
  // header use 0.01 and a single neighbour 0.001, only the buffered points are converted; if the
  // fitting changed the header, the file's points are too.
  requantize_main_ = header.scale_offset() != main_scaling_;
  requantize_buffered_ = header.scale_offset() != buffered_scaling_;
  point_count = header.point_count();
  points_read = 0;
  buffered_points_read_ = 0;
  return true;
}

// Where the header has only the box of a first point or of a sample, one pass over the file finds
// that of all its points, so that the band reaches around every one of them.
bool LASreaderBuffered::find_true_box() {
  if (!can_read_twice(main_name_)) return false;
  // A second reader makes the pass, which leaves `current_` at its first point. It gets no filter
  // or transform, so the box is that of the points as they are stored.
  const std::unique_ptr<LASreader> pass = open_file(main_name_, settings_);
  if (!pass) return false;
  BoundingBox box = BoundingBox::unset();
  bool any = false;
  while (pass->read_point()) {
    box.include(pass->point.world());
    any = true;
  }
  if (pass->failed()) return false;
  // A file without points keeps the box its header had.
  if (any) header.bounding_box() = box;
  return true;
}

// One neighbour is read the normal way, several are merged under the file's scaling, so that each
// point is rounded once. Their points are re-expressed in this header's scaling only when they are
// delivered, as the band may not fit it.
std::unique_ptr<LASreader> LASreaderBuffered::open_neighbors(const RectangleArea& band) const {
  std::unique_ptr<LASreader> neighbors;
  if (neighbor_names_.size() == 1) {
    neighbors = open_file(neighbor_names_.front(), settings_);
    if (!neighbors) return nullptr;
  } else {
    ReaderSettings settings = settings_;
    // Several neighbours may differ in scaling, so the merged reader is told to use the main
    // file's. The change is made in a copy of the settings.
    settings.rescaling.scale_factors = header.scale_factors();
    settings.rescaling.offsets = header.offsets();
    auto merged = std::make_unique<LASreaderMerged>(settings);
    for (const std::string& name : neighbor_names_) merged->add_file_name(name);
    if (!merged->open()) {
      report("ERROR: cannot open lasreadermerged with %zu file names\n", neighbor_names_.size());
      return nullptr;
    }
    neighbors = std::move(merged);
  }
  neighbors->set_filter(filter_);
  neighbors->set_transform(transform_);
  // The band limits the neighbours alone; the main file gets no area and is delivered whole.
  neighbors->set_area(band);
  return neighbors;
}

bool LASreaderBuffered::buffer_neighbors(LASreader& neighbors) {
  if (neighbors.header.point_data_format != header.point_data_format) {
    report("WARNING: files have different point types: %d vs %d\n", header.point_data_format,
           neighbors.header.point_data_format);
  }
  if (neighbors.header.point_data_record_length != header.point_data_record_length) {
    report("WARNING: files have different point sizes: %d vs %d\n", header.point_data_record_length,
           neighbors.header.point_data_record_length);
  }
  buffered_scaling_ = neighbors.header.scale_offset();
  const bool legacy_counts = header.number_of_point_records != 0;
  while (neighbors.read_point()) {
    // Copies raw integers, which still count in the neighbour's scaling although `point` belongs
    // to this header.
    point.copy_values_from(neighbors.point);
    buffer_point();
    const unsigned return_number =
        point.extended_point_type ? point.extended_return_number : point.return_number;
    // A return number of 0 counts in the total but in no slot. A 7 goes to extended slot 6 and has
    // no place among the five older ones.
    if (return_number >= 1 && return_number <= 15) {
      ++header.extended_number_of_points_by_return[return_number - 1];
      if (legacy_counts && return_number <= 5)
        ++header.number_of_points_by_return[return_number - 1];
    }
    // Taken from the neighbour's own point: a raw 1234 is 1.234 at its scale of 0.001, but would
    // be 12.34 if read through a header with 0.01.
    header.bounding_box().include(neighbors.point.world());
  }
  if (neighbors.failed()) return false;
  neighbors.close();
  point.zero();
  const uint64_t added = buffered_points_;
  if (legacy_counts) {
    // Added in 64 bits, so that a total past 4294967295 is noticed and stored as 0 instead of
    // wrapping round.
    const uint64_t total = header.number_of_point_records + added;
    header.number_of_point_records =
        total <= std::numeric_limits<uint32_t>::max() ? static_cast<uint32_t>(total) : 0;
  }
  if (!legacy_counts || header.extended_number_of_point_records != 0) {
    header.extended_number_of_point_records += added;
  }
  report("LASreaderBuffered: adding %zu buffer points.\n", buffered_points_);
  return true;
}

void LASreaderBuffered::buffer_point() {
  const size_t size = point.total_point_size;
  // Begins a block at points 0, 10000, 20000 and so on. Point 10003 lands in block 1, slot 3,
  // which is byte 90 for records of 30 bytes.
  if (buffered_points_ % kPointsPerBlock == 0) point_blocks_.emplace_back(kPointsPerBlock * size);
  uint8_t* slot = point_blocks_.back().data() + buffered_points_ % kPointsPerBlock * size;
  pack_record(point.items, point, slot);
  ++buffered_points_;
}

void LASreaderBuffered::unpack_buffered_point() {
  const size_t size = point.total_point_size;
  // The same arithmetic as in `buffer_point`, so the record size must not change between packing
  // and unpacking.
  const std::vector<uint8_t>& block = point_blocks_[buffered_points_read_ / kPointsPerBlock];
  unpack_record(point.items, block.data() + buffered_points_read_ % kPointsPerBlock * size, point);
  ++buffered_points_read_;
}

bool LASreaderBuffered::read_next_point() {
  if (current_ && current_->read_point()) {
    point.copy_values_from(current_->point);
    if (requantize_main_ && !requantize_point(main_scaling_)) return false;
  } else {
    if (current_) {
      // The end of the file and a failure both look like a false `read_point`. Failure stops here,
      // or the neighbours' points would follow a file that was cut short.
      if (current_->failed()) return fail();
      current_->close();
      // With the reader gone, later calls pass straight on to the buffered points.
      current_.reset();
    }
    if (buffered_points_read_ == buffered_points_) {
      point.zero();
      return false;
    }
    unpack_buffered_point();
    if (requantize_buffered_ && !requantize_point(buffered_scaling_)) return false;
  }
  ++points_read;
  return true;
}

}  // namespace quorvel
