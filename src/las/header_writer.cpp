/*
 * Turns a header into the form a file holds and puts it on a stream. `header_as_stored` settles
 * the version first, then marks compression, fills the counts and appends the library's records;
 * its result is what the two writing functions expect. `write_las_header` puts out everything up
 * to the first point, and `update_las_header` later seeks back over the fields that depend on the
 * points. Sizes and offsets come from the record lists, so those must not change in length between
 * the two calls.
 */
#include "las/header_writer.h"

#include <cinttypes>
#include <utility>

#include "las/field_writer.h"
#include "platform/product.h"

namespace quorvel {
namespace {

constexpr uint16_t kOwnRecordMark = 0xAABB;

// `visit` puts the fields of the payload.
void add_own_record(LASheader& header, RecordKind kind, const std::string& description,
                    auto visit) {
  // The payload is built in memory, so that the record's length follows from what the visitor put.
  MemoryByteStreamOut payload;
  FieldWriter field{payload, ""};
  visit(field);
  header.add_vlr(kind, {payload.data().begin(), payload.data().end()},
                 {.description = description, .append = true});
  // `back()` is the new record because it was added with `append`.
  header.vlrs.back().reserved = kOwnRecordMark;
}

void add_own_records(LASheader& header, const std::optional<QuenzaSetup>& setup) {
  if (setup) {
    add_own_record(header, kCompressorRecord,
                   format_text("by Quenza of Vantorix (%d)", kBuildNumber),
                   [&setup](FieldWriter& field) {
                     const auto num_items = static_cast<uint16_t>(setup->items.size());
                     visit_setup(field, *setup, num_items);
                     for (const LASitem& item : setup->items) visit_item(field, item);
                   });
  }
  if (const std::optional<LAStiling> tiling = header.vlr_lastiling) {
    add_own_record(header, kTilingRecord,
                   format_text("tile %s buffer %s", tiling->buffered() ? "with" : "without",
                               tiling->reversible() ? ", reversible" : ""),
                   [&tiling](FieldWriter& field) { visit_tiling(field, *tiling); });
  }
  if (const std::optional<LASoriginal> original = header.vlr_lasoriginal) {
    add_own_record(header, kOriginalRecord, "counters and bbox of original",
                   [&original](FieldWriter& field) { visit_original(field, *original); });
  }
}

// Narrows the sizes to the widths they have in the file. An offset of 4294967300 would come out as
// 4, which is why `write_las_header` compares the results with the header again.
HeaderExtents extents_of(const LASheader& header) {
  return {static_cast<uint16_t>(header.header_size()),
          static_cast<uint32_t>(header.offset_to_point_data()),
          static_cast<uint32_t>(header.vlrs.size()), static_cast<uint32_t>(header.evlrs.size())};
}

}  // namespace

LASheader header_as_stored(LASheader header, const std::optional<QuenzaSetup>& setup) {
  if (header.version_major != 1) {
    report("WARNING: header->version_major is %d. writing 1 instead.\n", header.version_major);
    header.version_major = 1;
  }
  // Minor versions 0 to 4 stay as they are: 2.1 becomes 1.1, while 2.7 becomes 1.4.
  if (header.version_minor > 4) {
    report("WARNING: header->version_minor is %d. writing 4 instead.\n", header.version_minor);
    header.version_minor = 4;
  }
  // Extended records begin with LAS 1.4. Left in the list, they would still be written after the
  // points.
  if (header.version_minor < 4) header.evlrs.clear();
  // A setup without a compressor merely describes the items, so the format stays unmarked.
  if (setup && setup->compressor != Compressor::kNone) header.point_data_format |= kCompressionMark;
  // With the header as its own source, the box and the legacy counts keep their values and the
  // extended counts are filled in.
  take_counts_and_box(header, header);
  add_own_records(header, setup);
  return header;
}

void take_counts_and_box(LASheader& stored, const LASheader& source) {
  if (stored.version_minor >= 3 && source.start_of_waveform_data_packet_record != 0) {
    report("WARNING: header->start_of_waveform_data_packet_record is %" PRIu64
           ". writing 0 instead.\n",
           source.start_of_waveform_data_packet_record);
  }
  // Cleared for older versions too, though without a warning, as the field came with LAS 1.3.
  stored.start_of_waveform_data_packet_record = 0;
  stored.bounding_box() = source.bounding_box();
  stored.number_of_point_records = source.number_of_point_records;
  stored.number_of_points_by_return = source.number_of_points_by_return;
  stored.extended_number_of_point_records = static_cast<uint64_t>(source.point_count());
  for (size_t i = 0; i < stored.extended_number_of_points_by_return.size(); ++i) {
    stored.extended_number_of_points_by_return[i] = source.count_by_return(i);
  }
}

bool write_las_header(ByteStreamOut& stream, const LASheader& stored) {
  const HeaderExtents extents = extents_of(stored);
  if (extents.header_size != stored.header_size() ||
      extents.offset_to_point_data != stored.offset_to_point_data()) {
    report("ERROR: header and records are too large for a LAS file\n");
    return false;
  }
  FieldWriter field{stream, "header->"};
  // This field's failure alone is told without the header's name.
  FieldWriter waveform_field{stream, ""};
  // This is the order of the bytes in the file: a 1.2 header skips both version blocks, 1.3 takes
  // the first, 1.4 takes both.
  return visit_common_fields(field, stored, extents) &&
         (stored.version_minor < 3 || visit_las13_fields(waveform_field, stored)) &&
         (stored.version_minor < 4 || visit_las14_fields(field, stored, extents)) &&
         field.block("user_data_in_header", stored.user_data_in_header) &&
         field.records("vlrs", stored.vlrs) &&
         field.block("user_data_after_header", stored.user_data_after_header);
}

bool update_las_header(ByteStreamOut& stream, int64_t start, const LASheader& stored) {
  const HeaderExtents extents = extents_of(stored);
  FieldWriter field{stream, "header->", "updating"};
  // Positions count from `start`, as the header need not be at the stream's beginning. The second
  // seek steps over the scale factors and offsets; the later version fields follow the box
  // directly and need no seek.
  return stream.seek(start + kLegacyCountsPosition) &&
         field("number_of_point_records", stored.number_of_point_records) &&
         visit_array(field, "number_of_points_by_return", stored.number_of_points_by_return) &&
         stream.seek(start + kBoundingBoxPosition) && visit_bounding_box(field, stored) &&
         (stored.version_minor < 3 || visit_las13_fields(field, stored)) &&
         (stored.version_minor < 4 || visit_las14_fields(field, stored, extents)) &&
         stream.seek_to_end();
}

}  // namespace quorvel
