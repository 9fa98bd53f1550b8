/*
 * Lists the fields of the header and of several record payloads in their file order, as templates
 * that serve both directions. A reader passes a `field` that fills mutable values, a writer one
 * that takes them from const objects. The type of each value sets its width in the file, so
 * changing a member's type or the order of calls changes the format. Sizes, offsets and record
 * counts go through `HeaderExtents`, while the other header fields bind directly to the header.
 * The visitors neither seek nor check versions; the caller picks which ones to run and in what
 * order.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"
#include "point/header.h"

// The order of the fields of a LAS file, once for reading and for writing. Each function calls
// `field(name, value)` for one field after the other and stops at the first that answers false.

namespace quorvel {

// The header fields that a LASheader computes from its content.
struct HeaderExtents {
  uint16_t header_size = 0;
  uint32_t offset_to_point_data = 0;
  uint32_t number_of_variable_length_records = 0;
  uint32_t number_of_extended_variable_length_records = 0;
};

// Where the fields that are rewritten after the points begin.
inline constexpr int64_t kLegacyCountsPosition = 107;
// In the LAS layout the fields up to the record length fill 107 bytes. The legacy counts take 4 +
// 5 * 4 = 24 and the scale factors and offsets 6 * 8 = 48, which gives 179. The box adds 48 more
// and ends at 227.
inline constexpr int64_t kBoundingBoxPosition = 179;

// The bits of the point data format that mark compressed points.
inline constexpr uint8_t kCompressionMark = 0x80;
// Tests for either of the two top bits. Format 3 stored with the 0x80 mark is 131, and 131 & 0xC0
// is not zero, while a plain 3 gives 0.
inline constexpr uint8_t kAnyCompressionMark = 0xC0;

// The library's own records.
inline constexpr std::string_view kOwnUser = "Vantorix";
// Recognised by user ID alone, whatever the record ID, and only in records that are not extended.
inline constexpr std::string_view kOlderTilingUser = "vantorix tile";
// The reader accepts the user ID alone, or the record ID alone if the point format carries a
// compression mark.
inline constexpr RecordKind kCompressorRecord{"quenza encoded", 22204};
inline constexpr RecordKind kTilingRecord{kOwnUser, 10};
inline constexpr RecordKind kOriginalRecord{kOwnUser, 20};
// An extended record after the compressed points, which the compressor record points to.
inline constexpr RecordKind kSpatialIndexRecord{kOwnUser, 30};
// The reader demands exactly this payload length before it decodes a tiling, so it has to follow
// any change to `visit_tiling`. The next constant has the same tie to `visit_original`.
inline constexpr uint16_t kTilingSize = 28;
inline constexpr uint16_t kOriginalSize = 176;

// `name_of(i)` names element i.
bool visit_elements(auto& field, auto& values, auto name_of) {
  // The name is built before each call, whether or not it is ever printed. An empty container
  // answers true.
  for (size_t i = 0; i < values.size(); ++i) {
    if (!field(name_of(i), values[i])) return false;
  }
  return true;
}

// Names elements by index in brackets, such as "number_of_points_by_return[0]".
bool visit_array(auto& field, const char* name, auto& values) {
  return visit_elements(field, values,
                        [name](size_t i) { return format_text("%s[%zu]", name, i); });
}

// Maximum comes before minimum on each axis, as LAS headers store it. The tiling and original
// records store the minimum first, so they cannot use this function.
bool visit_bounding_box(auto& field, auto& box) {
  return field("max_x", box.max_x) && field("min_x", box.min_x) &&  //
         field("max_y", box.max_y) && field("min_y", box.min_y) &&  //
         field("max_z", box.max_z) && field("min_z", box.min_z);
}

// The 227 bytes that every version has.
bool visit_common_fields(auto& field, auto& header, auto& extents) {
  // The && chain fixes the order: operands run from left to right, and the first false skips the
  // rest. Separate function arguments would have no such guarantee.
  return field("file_signature", header.file_signature) &&
         field("file_source_ID", header.file_source_ID) &&
         field("global_encoding", header.global_encoding) &&
         field("project_ID_GUID_data_1", header.project_ID_GUID_data_1) &&
         field("project_ID_GUID_data_2", header.project_ID_GUID_data_2) &&
         field("project_ID_GUID_data_3", header.project_ID_GUID_data_3) &&
         field("project_ID_GUID_data_4", header.project_ID_GUID_data_4) &&
         field("version_major", header.version_major) &&
         field("version_minor", header.version_minor) &&
         field("system_identifier", header.system_identifier) &&
         field("generating_software", header.generating_software) &&
         field("file_creation_day", header.file_creation_day) &&
         field("file_creation_year", header.file_creation_year) &&
         field("header_size", extents.header_size) &&
         field("offset_to_point_data", extents.offset_to_point_data) &&
         field("number_of_variable_length_records", extents.number_of_variable_length_records) &&
         field("point_data_format", header.point_data_format) &&
         field("point_data_record_length", header.point_data_record_length) &&
         field("number_of_point_records", header.number_of_point_records) &&
         visit_elements(
             field, header.number_of_points_by_return,
             [](size_t i) { return format_text("number_of_points_by_return %zu", i); }) &&
         field("x_scale_factor", header.x_scale_factor) &&
         field("y_scale_factor", header.y_scale_factor) &&
         field("z_scale_factor", header.z_scale_factor) &&  //
         field("x_offset", header.x_offset) &&              //
         field("y_offset", header.y_offset) &&              //
         field("z_offset", header.z_offset) &&              //
         visit_bounding_box(field, header);
}

// Eight bytes that extend the header from 227 to 235; they belong straight after the common
// fields.
bool visit_las13_fields(auto& field, auto& header) {
  return field("start_of_waveform_data_packet_record", header.start_of_waveform_data_packet_record);
}

// Extends the header from 235 to 375 bytes: 8 for the start, 4 for the record count, 8 for the
// point count and 15 * 8 for the counts by return. The fields of LAS 1.3 must come first.
bool visit_las14_fields(auto& field, auto& header, auto& extents) {
  return field("start_of_first_extended_variable_length_record",
               header.start_of_first_extended_variable_length_record) &&
         field("number_of_extended_variable_length_records",
               extents.number_of_extended_variable_length_records) &&
         field("extended_number_of_point_records", header.extended_number_of_point_records) &&
         visit_array(field, "extended_number_of_points_by_return",
                     header.extended_number_of_points_by_return);
}

// The length is passed apart from the record because its width differs: 16 bits in a plain record,
// which makes a header of 54 bytes, and 64 bits in an extended one, which makes 60.
bool visit_record_header(auto& field, auto& record, auto& length) {
  return field("reserved", record.reserved) && field("user_id", record.user_id) &&
         field("record_id", record.record_id) && field("record_length_after_header", length) &&
         field("description", record.description);
}

// Decodes the payload only; the record header has been consumed by `visit_record_header`.
bool visit_tiling(auto& field, auto& tiling) {
  return field("level", tiling.level) && field("level_index", tiling.level_index) &&
         field("implicit_levels", tiling.implicit_levels) &&              //
         field("min_x", tiling.min_x) && field("max_x", tiling.max_x) &&  //
         field("min_y", tiling.min_y) && field("max_y", tiling.max_y);
}

bool visit_original(auto& field, auto& original) {
  return field("number_of_point_records", original.number_of_point_records) &&
         visit_array(field, "number_of_points_by_return", original.number_of_points_by_return) &&
         field("min_x", original.min_x) && field("max_x", original.max_x) &&
         field("min_y", original.min_y) && field("max_y", original.max_y) &&
         field("min_z", original.min_z) && field("max_z", original.max_z);
}

// The compressor record up to its items, which `visit_item` adds one by one.
bool visit_setup(auto& field, auto& setup, auto& num_items) {
  // The item count comes last and apart from `setup`, so that a reader knows how often to call
  // `visit_item` next. The items follow it without a gap.
  return field("compressor", setup.compressor) && field("coder", setup.coder) &&
         field("version_major", setup.version_major) &&
         field("version_minor", setup.version_minor) &&
         field("version_revision", setup.version_revision) && field("options", setup.options) &&
         field("chunk_size", setup.chunk_size) &&
         field("number_of_special_evlrs", setup.number_of_special_evlrs) &&
         field("offset_to_special_evlrs", setup.offset_to_special_evlrs) &&
         field("num_items", num_items);
}

bool visit_item(auto& field, auto& item) {
  return field("type", item.type) && field("size", item.size) && field("version", item.version);
}

}  // namespace quorvel
