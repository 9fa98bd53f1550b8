/*
 * Opens a LAS or LAZ stream and hands out its points one at a time. `open` reads the header,
 * checks the layout, sets up the point reader and looks for a spatial index behind the points.
 * After that a read below `readable_points_` decodes a point, and a read at that bound goes to
 * `end_points`, which tells once per opening how the data ended. `points_read` counts successful
 * reads and is also the position from which a seek starts.
 */
#include "las/las_reader.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <utility>

#include "las/header_fields.h"
#include "las/header_reader.h"

namespace quorvel {

bool LASreaderLAS::open_file(const std::string& file_name, const LASreadOptions& options) {
  auto stream = FileByteStreamIn::open(file_name, options.io_buffer_size);
  if (!stream) {
    report("ERROR: cannot open file '%s'\n", file_name.c_str());
    return false;
  }
  return open(std::move(stream), options);
}

bool LASreaderLAS::open_stdio(const LASreadOptions& options) {
  return open(std::make_unique<FileByteStreamIn>(File::standard_input()), options);
}

bool LASreaderLAS::open(std::unique_ptr<ByteStreamIn> stream, const LASreadOptions& options) {
  // Drops the state of an earlier file first: if this opening fails, `readable_points_` is 0 and
  // reads end at once.
  close();
  stream_ = std::move(stream);
  if (!read_las_header(*stream_, options.header_only, header)) return false;
  point_count = header.point_count();
  points_read = 0;
  if (options.header_only) return true;

  if (!header.init_point(point) || !check_layout()) return false;
  const QuenzaSetup* compression = header.quenza_setup ? &*header.quenza_setup : nullptr;
  // Items that no codec reads fail without a word: the caller names the file.
  if (!point_reader_.emplace(options.decompression_mask).setup(point.items, compression)) {
    // `end_points` takes a point reader as the sign that there are points to check, so a failed
    // one must go.
    point_reader_.reset();
    return false;
  }
  // The order matters: the search for the index leaves the stream at the first point again, and
  // both `init` and `points_before_evlrs` take the stream's position for that point.
  read_index_after_points();
  point_reader_->init(*stream_);
  readable_points_ = std::min(point_count, points_before_evlrs());
  checked_end_ = false;
  return true;
}

// The compressor record may point to extended records after the points; the first one that holds
// a spatial index becomes the reader's.
void LASreaderLAS::read_index_after_points() {
  const QuenzaSetup* setup = header.quenza_setup ? &*header.quenza_setup : nullptr;
  const int64_t points_start = stream_->tell();
  // An offset before the points, a negative one included, counts as having no such records.
  if (!setup || setup->number_of_special_evlrs <= 0 ||
      setup->offset_to_special_evlrs < points_start || !stream_->can_seek()) {
    return;
  }
  int64_t position = setup->offset_to_special_evlrs;
  try {
    for (int64_t i = 0; i < setup->number_of_special_evlrs; ++i) {
      if (!stream_->seek(position)) throw EndOfData();
      LASevlrRecord record;
      // The reserved field, read just to step over it. The user id, record id, length and
      // description follow.
      stream_->read_le<uint16_t>();
      record.user_id = std::string_view(reinterpret_cast<const char*>(stream_->take(16)), 16);
      record.record_id = stream_->read_le<uint16_t>();
      const auto length = stream_->read_le<uint64_t>();
      if (record.is(kSpatialIndexRecord)) {
        stream_->take(32);  // The description.
        auto index = std::make_unique<LASindex>();
        if (index->read(*stream_)) set_index(std::move(index));
        break;
      }
      // The length comes from the file, so the sum below could overflow; such a length is treated
      // like data that ends too early.
      if (length > static_cast<uint64_t>(INT64_MAX - position - LASevlrRecord::kHeaderSize)) {
        throw EndOfData();
      }
      position += LASevlrRecord::kHeaderSize + static_cast<int64_t>(length);
    }
  } catch (const EndOfData&) {
    report("ERROR: trying to read %" PRId64 " internal EVLRs. ignoring ...\n",
           setup->number_of_special_evlrs);
  }
  // Also reached after an error, because the points are still to be read from here.
  stream_->seek(points_start);
}

bool LASreaderLAS::check_layout() const {
  const auto holds_coordinates = [](const LASitem& item) {
    return item.type == LASitem::POINT10 || item.type == LASitem::POINT14;
  };
  if (std::ranges::count_if(point.items, holds_coordinates) != 1) {
    report("ERROR: points need exactly one POINT10 or POINT14 item\n");
    return false;
  }
  // Fewer described bytes than the points have are accepted, more would lie outside the record.
  if (header.attribute_set.total_size() > point.extra_bytes.size()) {
    report("ERROR: attributes describe %zu extra bytes but points have only %zu\n",
           header.attribute_set.total_size(), point.extra_bytes.size());
    return false;
  }
  for (const Axis axis : kAxes) {
    if (!std::isfinite(header.scale_factor(axis)) || !std::isfinite(header.offset(axis))) {
      report("ERROR: %c scale factor or offset is not a finite number\n", axis_letter(axis));
      return false;
    }
  }
  return true;
}

// A count that is too high must not turn the records after the points into points.
int64_t LASreaderLAS::points_before_evlrs() const {
  // Compressed points have no fixed size, so this division works for plain ones alone. With points
  // from 375, extended records from 2375 and 20 bytes a point, 100 fit, even if the header counts
  // 120.
  if (header.evlrs.empty() || format_code() == FormatCode::kLAZ) return point_count;
  const auto end = static_cast<int64_t>(header.start_of_first_extended_variable_length_record);
  return (end - stream_->tell()) / static_cast<int64_t>(point.total_point_size);
}

FormatCode LASreaderLAS::format_code() const {
  const bool compressed =
      header.quenza_setup && header.quenza_setup->compressor != Compressor::kNone;
  return compressed ? FormatCode::kLAZ : FormatCode::kLAS;
}

bool LASreaderLAS::seek(int64_t point_index) {
  // The bound is 0 while there is no point reader, so the test also guards the call after it.
  if (point_index < 0 || point_index >= readable_points_ ||
      !point_reader_->seek(points_read, point_index)) {
    return false;
  }
  points_read = point_index;
  return true;
}

void LASreaderLAS::close() {
  readable_points_ = 0;
  // The point reader goes before the stream, to which it keeps a pointer.
  point_reader_.reset();
  stream_.reset();
}

bool LASreaderLAS::read_next_point() {
  if (points_read >= readable_points_) return end_points();
  if (!point_reader_->read(point)) return fail_after_points_read(point_reader_->last_error());
  ++points_read;
  return true;
}

bool LASreaderLAS::end_points() {
  // The exchange lets the checks run once; later calls just return false.
  if (!point_reader_ || std::exchange(checked_end_, true)) return false;
  // The file had room for fewer points than the header counts.
  if (points_read < point_count) return fail_after_points_read("end-of-file");
  if (!point_reader_->verify_end()) {
    fail("ERROR: '%s' when reaching end of encoding\n", point_reader_->last_error().c_str());
    // The mismatch shows after the last point was handed out, so that point is taken back: 500
    // become 499, and the bound follows to keep further reads ending here.
    readable_points_ = --points_read;
  }
  if (!point_reader_->last_warning().empty()) {
    report("WARNING: '%s'\n", point_reader_->last_warning().c_str());
  }
  return false;
}

bool LASreaderLAS::fail_after_points_read(const std::string& reason) {
  // The point reader can stop without a message, as when chunks of varying size have no table.
  // That gives a warning instead of an error.
  if (reason.empty()) {
    return fail("WARNING: end-of-file after %" PRId64 " of %" PRId64 " points\n", points_read,
                point_count);
  }
  return fail("ERROR: '%s' after %" PRId64 " of %" PRId64 " points\n", reason.c_str(), points_read,
              point_count);
}

}  // namespace quorvel
