/*
 * Writes a LAS or LAZ file in three parts: header, points, extended records. `open` works out the
 * point layout, keeps the header as the file holds it in `stored_`, writes it and passes the
 * stream to the point writer. Points then go straight through while `points_written` counts them.
 * `close` finishes the points, appends the extended records and returns to the header if a
 * position or the count turned out different; `finalize_header` may update it before that. A
 * non-null `stream_` is the sign that the writer is open.
 */
#include "las/las_writer.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <utility>

#include "las/field_writer.h"
#include "las/header_checks.h"
#include "las/header_writer.h"

namespace quorvel {
namespace {

constexpr uint32_t kMostLegacyPoints = std::numeric_limits<uint32_t>::max();
constexpr uint16_t kBestItemVersion = 2;

// What a point record consists of. `items` is replaced by the items of `setup` once there is one,
// so that the point writer and the record in the file describe the same thing.
struct PointLayout {
  std::vector<LASitem> items;
  uint8_t point_type = 0;
  // For compressed points, and for items that no point data format describes.
  std::optional<QuenzaSetup> setup{};
};

std::optional<PointLayout> layout_of(const LASheader& header) {
  // A scratch point, needed just for the item list that `init_point` gives it.
  LASpointRecord point;
  if (!header.init_point(point)) return std::nullopt;
  return PointLayout{point.items, QuenzaSetup().standard_point_type(point.items)};
}

// Refuses combinations that the codecs do not offer. Type 7 passes with the layered compressor
// alone, whatever the chunk size; type 1 passes with a chunk size of 50000 but not with 0. Without
// compression neither rule applies.
bool check_compressor(uint8_t point_type, const LASwriteOptions& options) {
  if (options.compressor == Compressor::kNone) return true;
  if (point_type >= kFirstExtendedPointType && options.compressor != Compressor::kLayeredChunked) {
    report("ERROR: point type %d requires using \"native LAS 1.4 extension\" of Quenza\n",
           point_type);
    return false;
  }
  if (point_type < kFirstExtendedPointType && options.chunk_size == 0) {
    report(
        "ERROR: adaptive chunking is depricated for point type %d.\n"
        "       only available for new LAS 1.4 point types 6 or higher.\n",
        point_type);
    return false;
  }
  return true;
}

bool add_setup(PointLayout& layout, const LASwriteOptions& options) {
  const bool compress = options.compressor != Compressor::kNone;
  // Plain points of a standard type are fully described by the header, so they get no setup.
  // Uncompressed points of an unknown type go on and get one that lists their items.
  if (!compress && layout.point_type != QuenzaSetup::kUnknownPointType) return true;

  QuenzaSetup& setup = layout.setup.emplace();
  if (!setup.setup(layout.items, options.compressor)) return false;
  // Read as a signed number, so that values from 2147483648 up leave the setup's own chunk size in
  // place.
  if (static_cast<int32_t>(options.chunk_size) >= 0) setup.set_chunk_size(options.chunk_size);
  const uint16_t wanted = options.requested_version ? options.requested_version : kBestItemVersion;
  // Uncompressed items have version 0, whatever version was requested.
  if (!setup.request_version(compress ? wanted : 0)) return false;
  layout.items = setup.items;
  return true;
}

}  // namespace

LASwriterLAS::~LASwriterLAS() {
  // The result is lost here; who needs the size or the success must call `close` before.
  if (stream_) static_cast<void>(close(true));
}

bool LASwriterLAS::open_file(const std::string& file_name, const LASheader& header,
                             const LASwriteOptions& options) {
  // This replaces the owned stream, so an earlier file must be closed first, as `stream_` may
  // still point to it.
  own_stream_ = FileByteStreamOut::open(file_name, options.io_buffer_size);
  if (!own_stream_) {
    report("ERROR: cannot open file '%s'\n", file_name.c_str());
    return false;
  }
  return open(*own_stream_, header, options);
}

bool LASwriterLAS::open_stdio(const LASheader& header, const LASwriteOptions& options) {
  own_stream_ = std::make_unique<FileByteStreamOut>(File::standard_output(true));
  return open(*own_stream_, header, options);
}

bool LASwriterLAS::open_nothing(const LASheader& header, const LASwriteOptions& options) {
  own_stream_ = std::make_unique<CountingByteStreamOut>();
  return open(*own_stream_, header, options);
}

bool LASwriterLAS::open(ByteStreamOut& stream, const LASheader& header,
                        const LASwriteOptions& options) {
  // The checks and the layout come before the first byte, so a refused header leaves the stream as
  // it was.
  if (!check_signature_and_version(header)) return false;
  warn_of_zero_scale_factors(header);
  warn_of_invalid_bounding_box(header);

  std::optional<PointLayout> layout = layout_of(header);
  if (!layout || !check_compressor(layout->point_type, options)) return false;
  if (!add_setup(*layout, options) ||
      !point_writer_.setup(layout->items, layout->setup ? &*layout->setup : nullptr)) {
    report("ERROR: point type %d of size %d not supported%s\n", layout->point_type,
           header.point_data_record_length, layout->setup ? " (with Quenza)" : "");
    return false;
  }

  stored_ = header;
  stored_.point_data_format = layout->point_type;
  stored_.point_data_record_length = static_cast<uint16_t>(record_size(layout->items));
  // Must follow the assignment of the format, which would otherwise wipe out the compression mark
  // set in here.
  stored_ = header_as_stored(std::move(stored_), layout->setup);
  // Has to come between the two calls: the offset to the points is known once the library's
  // records are added, and what is decided here must be in the header when it is written.
  if (!stream.can_seek()) {
    place_evlrs_on_stream_without_seeking(options);
  }
  // Positions in the header count from here; a stream given by the caller may hold other data
  // before it.
  header_start_ = stream.tell();
  if (!write_las_header(stream, stored_) || !point_writer_.init(stream)) return false;

  // Set after the last step that can fail, so that a failed opening leaves nothing for `close` to
  // do.
  stream_ = &stream;
  // Before LAS 1.4 the legacy count is the only one, whatever the point format.
  writing_new_point_type_ = writing_las_1_4() && layout->point_type >= kFirstExtendedPointType;
  scale_offset = header.scale_offset();
  expected_points = header.point_count();
  points_written = 0;
  return true;
}

// Compressed points end in the chunk table's position, where a reader looks for it, so nothing may
// follow them there.
void LASwriterLAS::place_evlrs_on_stream_without_seeking(const LASwriteOptions& options) {
  if (stored_.evlrs.empty()) return;
  // Uncompressed records have a fixed size, so the end of the points can be computed: 1000 points
  // of 30 bytes from offset 375 end at 30375. `write_evlrs` compares this with the real position.
  if (options.count_is_final && options.compressor == Compressor::kNone) {
    stored_.start_of_first_extended_variable_length_record =
        stored_.offset_to_point_data() +
        static_cast<uint64_t>(stored_.point_count()) * stored_.point_data_record_length;
    return;
  }
  report("WARNING: stream not seekable. leaving out %zu extended variable length record%s.\n",
         stored_.evlrs.size(), stored_.evlrs.size() == 1 ? "" : "s");
  // The list and the position are cleared together, so the header announces no records and
  // `write_evlrs` finds none.
  stored_.evlrs.clear();
  stored_.start_of_first_extended_variable_length_record = 0;
}

bool LASwriterLAS::write_point(const LASpointRecord& point) {
  ++points_written;
  return point_writer_.write_point(point);
}

// Fits a count into the 32-bit field. For 5000000000 points of an old type it gives 0 in LAS 1.4,
// where the extended count tells the number, and 4294967295 in earlier versions. For the new types
// in LAS 1.4 it gives 0 even for ten points.
uint32_t LASwriterLAS::legacy_count(int64_t count) const {
  if (writing_new_point_type_) return 0;
  if (count <= kMostLegacyPoints) return static_cast<uint32_t>(count);
  return writing_las_1_4() ? 0 : kMostLegacyPoints;
}

bool LASwriterLAS::finalize_header(const LASheader& header, bool apply_inventory,
                                   bool rewrite_extra_bytes) {
  if (!stream_) {
    report("ERROR: stream pointer is zero\n");
    return false;
  }
  if (!stream_->can_seek()) {
    report("WARNING: stream not seekable. cannot update header.\n");
    return false;
  }
  if (apply_inventory) {
    apply_inventory_to_header();
  } else {
    take_counts_and_box(stored_, header);
    // The counts were copied as the caller's header has them, but the new point types leave the
    // legacy fields at zero.
    if (writing_new_point_type_) {
      stored_.number_of_point_records = 0;
      stored_.number_of_points_by_return = {};
    }
    // `close` compares with this number, so it has to follow the header.
    expected_points = stored_.point_count();
  }
  return update_las_header(*stream_, header_start_, stored_) &&
         (!rewrite_extra_bytes || rewrite_extra_bytes_record(header));
}

void LASwriterLAS::apply_inventory_to_header() {
  expected_points = inventory.number_of_point_records;
  if (expected_points > kMostLegacyPoints && !writing_las_1_4()) {
    report("WARNING: too many points in LAS %d.%d file. limit is %u.\n", stored_.version_major,
           stored_.version_minor, kMostLegacyPoints);
  }
  stored_.number_of_point_records = legacy_count(expected_points);
  stored_.extended_number_of_point_records = static_cast<uint64_t>(expected_points);
  for (size_t i = 0; i < stored_.extended_number_of_points_by_return.size(); ++i) {
    // The inventory counts returns from 1 and the header's arrays from 0: the third return goes
    // from index 3 to index 2. The legacy array is shorter, hence the test below.
    const int64_t count = inventory.number_of_points_by_return[i + 1];
    stored_.extended_number_of_points_by_return[i] = static_cast<uint64_t>(count);
    if (i < stored_.number_of_points_by_return.size()) {
      stored_.number_of_points_by_return[i] = legacy_count(count);
    }
  }
  stored_.bounding_box() = inventory.bounding_box(scale_offset);
}

bool LASwriterLAS::rewrite_extra_bytes_record(const LASheader& header) {
  if (header.attribute_set.attribute_count() == 0) return true;
  const std::vector<uint8_t> payload = header.attribute_set.to_payload();
  // Walks over the records as they were written. With a header of 375 bytes, record headers of 54
  // and a first record with 100 bytes of data, the data of the second begins at 375 + 54 + 100 +
  // 54 = 583.
  auto position = static_cast<int64_t>(stored_.header_size());
  for (size_t i = 0; i < stored_.vlrs.size(); ++i) {
    const LASvlrRecord& vlr = stored_.vlrs[i];
    position += LASvlrRecord::kHeaderSize;
    // The points come after the records, so the payload can be overwritten but not grow.
    if (vlr.is(kExtraBytes) && payload.size() <= vlr.data.size()) {
      FieldWriter field{*stream_, format_text("header->vlrs[%zu].", i)};
      return stream_->seek(header_start_ + position) && field.block("data", payload) &&
             stream_->seek_to_end();
    }
    position += std::ssize(vlr.data);
  }
  report("WARNING: could not find extra bytes VLR for update\n");
  return true;
}

std::optional<int64_t> LASwriterLAS::close(bool update_point_count) {
  if (!stream_) return std::nullopt;
  const bool miscounted = points_written != expected_points;
  // A header that expected 0 points and may be updated is corrected silently. One that expected
  // 400 gets the warning when 500 were written, and the correction too if that is allowed.
  if (miscounted && (expected_points != 0 || !update_point_count)) {
    report("WARNING: written %" PRId64 " points but expected %" PRId64 " points\n", points_written,
           expected_points);
  }
  // The point writer must finish before the extended records can follow. After a failure the
  // remaining steps are skipped, but the stream is still closed.
  const bool finished = point_writer_.done() && write_evlrs() &&
                        (!miscounted || !update_point_count || correct_point_count());
  // Taken before closing. The header updates return to the end of the stream, so this position is
  // the end of the file.
  const int64_t size = stream_->tell() - header_start_;
  const bool closed = std::exchange(stream_, nullptr)->close();
  // Afterwards `expected_points` tells how many points were written.
  expected_points = std::exchange(points_written, 0);
  if (!finished || !closed) return std::nullopt;
  return size;
}

bool LASwriterLAS::write_evlrs() {
  if (stored_.evlrs.empty()) return true;
  const auto start = static_cast<uint64_t>(stream_->tell() - header_start_);
  if (!FieldWriter{*stream_, ""}.records("evlrs", stored_.evlrs)) return false;
  // True where the position was computed before the points, which is what lets a stream without
  // seeking pass.
  if (start == stored_.start_of_first_extended_variable_length_record) return true;
  if (!stream_->can_seek()) {
    report("WARNING: stream not seekable. cannot update header.\n");
    return true;
  }
  stored_.start_of_first_extended_variable_length_record = start;
  return update_las_header(*stream_, header_start_, stored_);
}

bool LASwriterLAS::correct_point_count() {
  if (!stream_->can_seek()) {
    report("WARNING: stream not seekable. cannot update header from %" PRId64 " to %" PRId64
           " points.\n",
           expected_points, points_written);
    return true;
  }
  // Corrects the totals; the counts by return and the box stay as the header or `finalize_header`
  // gave them.
  stored_.number_of_point_records = legacy_count(points_written);
  stored_.extended_number_of_point_records = static_cast<uint64_t>(points_written);
  return update_las_header(*stream_, header_start_, stored_);
}

}  // namespace quorvel
