/*
 * Writes a shapefile as three files: the shapes, an index of their positions and an attribute
 * table. Vertices collect in `vertices_` until the polyline ends or a record is full; the record
 * then goes to the shape and index streams, while the length, the record count and the bounding
 * box of the file are brought up to date. These totals are unknown at the start, so `open` writes
 * placeholder headers and `close` patches them after flushing the last vertices. Lengths are
 * counted in 16-bit words, and the byte order changes from field to field.
 */
#include "geometry/outline/shp_writer.h"

#include <algorithm>

#include "geometry/outline/shapefile_names.h"
#include "platform/text.h"
#include "stream/byte_stream_out.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

namespace {

constexpr int32_t kFileCode = 9994;
constexpr int32_t kVersion = 1000;
constexpr int32_t kHeaderWords = 50;
// The record number and length that precede the content, 8 bytes; an index entry has the same
// size.
constexpr int32_t kRecordHeaderWords = 4;
constexpr int64_t kLengthAt = 24;
constexpr int64_t kBoxAt = 36;
constexpr int32_t kTriangleStrip = 0;

bool is_supported(int32_t type) {
  return type == SHPwriter::kPointZ || type == SHPwriter::kPolyLineZ ||
         type == SHPwriter::kPolygonZ || type == SHPwriter::kMultiPointZ ||
         type == SHPwriter::kMultiPatch;
}

// Bytes of a record's content, without its number and length.
size_t content_bytes(int32_t type, size_t vertices, size_t parts) {
  // A vertex takes 16 bytes for x and y, 8 for z and 8 for m. A polyline of 2 vertices has 80 + 64
  // = 144 bytes, or 72 words.
  if (type == SHPwriter::kMultiPointZ) return 72 + 32 * vertices;
  if (type == SHPwriter::kMultiPatch) return 76 + 8 * parts + 32 * vertices;
  return 80 + 32 * vertices;
}

}  // namespace

SHPwriter::~SHPwriter() {
  if (shp_) close();
}

bool SHPwriter::open(const std::string& name, int32_t shape_type, int32_t vertices_per_record,
                     bool with_attribute_table, bool z_attribute) {
  if (!is_supported(shape_type)) {
    report("ERROR: the shapefile type %d is not supported\n", shape_type);
    return false;
  }
  shape_type_ = shape_type;
  vertices_per_record_ = vertices_per_record;
  z_attribute_ = z_attribute;
  file_length_ = kHeaderWords;
  record_count_ = 0;
  file_box_.reset();
  vertices_.clear();
  if (name.size() < 4 ||
      !equals_ignoring_case(std::string_view(name).substr(name.size() - 4), ".shp")) {
    report("ERROR: the shapefile name '%s' does not end in *.shp\n", name.c_str());
    return false;
  }
  // What a failed opening created stays behind, closed.
  const auto fail = [&](const char* message) {
    report(message, name.c_str());
    shp_.reset();
    shx_.reset();
    dbf_.reset();
    attribute_table_.reset();
    return false;
  };
  shp_ = FileByteStreamOut::open(name);
  if (!shp_) return fail("ERROR: cannot open SHP file '%s'\n");
  shx_ = FileByteStreamOut::open(shapefile_companion(name, "shx"));
  if (!shx_) return fail("ERROR: cannot open SHX file '%s'\n");
  if (with_attribute_table || z_attribute) {
    attribute_table_ = std::make_unique<DBFwriter>();
    if (!attribute_table_->open(name)) {
      return fail("ERROR: cannot open DBFwriter for file '%s'\n");
    }
    // This is the table's first field, so `write_shape_record` can address it as index 0.
    if (z_attribute && attribute_table_->add_float_field("z") < 0) {
      return fail("ERROR: cannot add float attribute \"z\" to DBF file '%s'\n");
    }
  } else {
    dbf_ = FileByteStreamOut::open(shapefile_companion(name, "dbf"));
    if (!dbf_) return fail("ERROR: cannot open DBF file '%s'\n");
  }
  write_file_header(*shp_);
  write_file_header(*shx_);
  return true;
}

void SHPwriter::write_file_header(ByteStreamOut& output) {
  output.write_be(kFileCode);
  for (int i = 0; i < 5; ++i) output.write_be(int32_t{0});
  output.write_be(kHeaderWords);
  output.write_le(kVersion);
  output.write_le(shape_type_);
  for (int i = 0; i < 8; ++i) output.write_le(0.0);  // The boxes of x, y, z and m.
}

bool SHPwriter::add_vertex(float x, float y, float z) {
  if (shape_type_ == kPointZ) return true;
  vertices_.push_back({x, y, ignore_z_ ? 0.0F : z});
  if (vertices_per_record_ == 0 || std::ssize(vertices_) < vertices_per_record_) return true;
  if (shape_type_ != kPolyLineZ && shape_type_ != kPolygonZ) {
    report("ERROR: SHP type is %d. cannot write_polyline_or_polygon_record().\n", shape_type_);
    return false;
  }
  return write_record();
}

bool SHPwriter::end_polyline() {
  if (vertices_.empty()) return true;
  const bool written = write_record();
  // The row comes after the shape, because writing the shape sets the row's z. A failure here is
  // printed but does not change the result.
  if (attribute_table_ && !attribute_table_->write_record()) {
    report("WARNING: flushing DBFwriter returned an error\n");
  }
  return written;
}

bool SHPwriter::write_record() {
  std::span<const Vertex> vertices = vertices_;
  int32_t parts = 1;
  if (shape_type_ == kMultiPatch) {
    // A multipatch is split into triangles of 3 vertices and a remainder is dropped: 7 vertices
    // give 2 parts and 6 vertices.
    parts = static_cast<int32_t>(vertices.size() / 3);
    vertices = vertices.first(3 * static_cast<size_t>(parts));
  }
  // An empty span must not go on, since `write_shape_record` reads its first vertex.
  const bool written = vertices.empty() || write_shape_record(vertices, parts);
  vertices_.clear();
  return written;
}

bool SHPwriter::write_shape_record(std::span<const Vertex> vertices, int32_t parts) {
  Vertex low = vertices[0], high = vertices[0];
  for (const Vertex& vertex : vertices) {
    for (size_t axis = 0; axis < 3; ++axis) {
      low[axis] = std::min(low[axis], vertex[axis]);
      high[axis] = std::max(high[axis], vertex[axis]);
    }
  }
  // The order is that of the file: least x and y, greatest x and y, then the z range. Hence 2, 3
  // and 5 are the maxima below.
  const Box box{low[0] + offset_x_,  low[1] + offset_y_, high[0] + offset_x_,
                high[1] + offset_y_, z_of(low[2]),       z_of(high[2])};
  // Starting from the first record's box keeps a false zero out of the minima and maxima.
  if (!file_box_) file_box_ = box;
  for (size_t i = 0; i < 6; ++i) {
    (*file_box_)[i] = i == 2 || i == 3 || i == 5 ? std::max((*file_box_)[i], box[i])
                                                 : std::min((*file_box_)[i], box[i]);
  }

  const size_t count = vertices.size();
  const auto words =
      static_cast<int32_t>(content_bytes(shape_type_, count, static_cast<size_t>(parts)) / 2);
  ++record_count_;
  // The index entry holds the record's start, so it is written before the length grows: after a
  // 72-word record at 50, the next starts at 50 + 72 + 4 = 126.
  shx_->write_be(file_length_);
  shx_->write_be(words);
  file_length_ += words + kRecordHeaderWords;

  ByteStreamOut& out = *shp_;
  out.write_be(record_count_);
  out.write_be(words);
  out.write_le(shape_type_);
  for (size_t i = 0; i < 4; ++i) out.write_le(box[i]);
  if (shape_type_ != kMultiPointZ) out.write_le(parts);
  out.write_le(static_cast<int32_t>(count));
  if (shape_type_ == kMultiPatch) {
    for (int32_t part = 0; part < parts; ++part) out.write_le(3 * part);
    for (int32_t part = 0; part < parts; ++part) out.write_le(kTriangleStrip);
  } else if (shape_type_ != kMultiPointZ) {
    out.write_le(int32_t{0});
  }
  for (const Vertex& vertex : vertices) {
    out.write_le(vertex[0] + offset_x_);
    out.write_le(vertex[1] + offset_y_);
  }
  out.write_le(box[4]);
  out.write_le(box[5]);
  for (const Vertex& vertex : vertices) out.write_le(z_of(vertex[2]));
  out.write_le(0.0);
  out.write_le(0.0);
  bool written = true;
  for (size_t i = 0; i < count; ++i) written = out.write_le(0.0);

  if (z_attribute_ && shape_type_ != kMultiPointZ && shape_type_ != kMultiPatch) {
    // The middle of the record's heights: 2 and 5 with an offset of 100 give 103.5. The 12 lies
    // outside 2 to 8 decimals, so it selects 12 significant digits.
    attribute_table_->set_float(0, (double{high[2]} + low[2]) * 0.5 + offset_z_, 12);
  }
  return written;
}

bool SHPwriter::patch_file_header(ByteStreamOut& output, int32_t length_in_words) {
  const Box box = file_box_.value_or(Box{});
  bool written = output.seek(kLengthAt) && output.write_be(length_in_words);
  written = written && output.seek(kBoxAt);
  for (const double value : box) written = written && output.write_le(value);
  // `close` stands first so that the file is closed even after a failed write.
  return output.close() && written;
}

bool SHPwriter::close() {
  if (!shp_) return true;
  bool written = true;
  // Pending vertices must be written before the headers are patched, since they still change the
  // lengths and the box.
  if (!vertices_.empty()) written = end_polyline();
  vertices_per_record_ = 0;
  written = patch_file_header(*shp_, file_length_) && written;
  // The index is its header plus 4 words per record: 3 records give 62.
  written = patch_file_header(*shx_, kHeaderWords + kRecordHeaderWords * record_count_) && written;
  shp_.reset();
  shx_.reset();
  if (attribute_table_) {
    written = attribute_table_->close() && written;
    attribute_table_.reset();
  } else if (dbf_) {
    // With no fields and 1 byte per record, a row is just its leading blank, and there are as many
    // rows as shapes.
    write_table_header(*dbf_, static_cast<uint32_t>(record_count_), 0, 1);
    dbf_->write_byte(0x0D);
    for (int32_t i = 0; i < record_count_; ++i) dbf_->write_byte(0x20);
    written = dbf_->close() && written;
    dbf_.reset();
  }
  return written;
}

}  // namespace quorvel
