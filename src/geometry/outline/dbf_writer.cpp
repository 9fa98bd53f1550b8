/*
 * Builds a fixed-width table in one pass: fields are declared first, values are set into text
 * buffers held by the fields, and a record is written by copying those buffers out in field order.
 * The header is held back until the first record or the closing, because it describes the fields.
 * It goes out with a record count of 0, which closing the file overwrites with the real one, so
 * the stream has to be seekable.
 */
#include "geometry/outline/dbf_writer.h"

#include <array>

#include "geometry/outline/shapefile_names.h"
#include "platform/text.h"
#include "stream/file_byte_stream.h"

namespace quorvel {

namespace {

constexpr uint8_t kVersion = 0x03;
constexpr std::array<uint8_t, 3> kDateOfLastUpdate{9, 9, 9};
constexpr uint8_t kLanguage = 0x57;
constexpr uint8_t kEndOfHeader = 0x0D;
constexpr uint8_t kRecordStart = 0x20;
constexpr uint8_t kEndOfTable = 0x1A;
constexpr size_t kDescriptorSize = 32;
constexpr uint8_t kFloatWidth = 20;

}  // namespace

void write_table_header(ByteStreamOut& output, uint32_t records, size_t fields,
                        uint16_t record_length) {
  output.write_byte(kVersion);
  for (const uint8_t part : kDateOfLastUpdate) output.write_byte(part);
  output.write_le(records);
  // The length up to the first record: this header, 32 bytes per field and the end-of-header byte.
  // One field gives 65, none gives 33.
  output.write_le(static_cast<uint16_t>(kDescriptorSize * fields + kDescriptorSize + 1));
  output.write_le(record_length);
  output.write_bytes(std::array<uint8_t, 17>{});
  output.write_byte(kLanguage);
  output.write_bytes(std::array<uint8_t, 2>{});
}

bool DBFwriter::open(const std::string& shapefile_name) {
  if (shapefile_name.size() < 4 || shapefile_name[shapefile_name.size() - 4] != '.') {
    report("ERROR: invalid file name '%s' for DBF file\n", shapefile_name.c_str());
    return false;
  }
  const std::string name = shapefile_companion(shapefile_name, "dbf");
  output_ = FileByteStreamOut::open(name);
  if (!output_) {
    report("ERROR: cannot open file '%s'\n", name.c_str());
    return false;
  }
  // Fields that outlived `close_file` are still declared and go into this table's header too;
  // `close` is what drops them.
  header_written_ = false;
  record_count_ = 0;
  return true;
}

bool DBFwriter::add_field(const std::string& name, uint8_t length, char type) {
  if (header_written_) return false;
  // The buffer has the field's full width from the start, so a field that is not set still takes
  // its place in the record.
  fields_.push_back({name.substr(0, kMaxNameLength), length, type, std::string(length, '\0')});
  record_length_ += length;
  return true;
}

int DBFwriter::add_float_field(const std::string& name) {
  if (!add_field(name, kFloatWidth, 'F')) return -1;
  return static_cast<int>(fields_.size()) - 1;
}

bool DBFwriter::set_float(int index, double value, int decimals) {
  if (index < 0 || static_cast<size_t>(index) >= fields_.size()) {
    report("ERROR: index %d out of bounds\n", index);
    return false;
  }
  Field& field = fields_[static_cast<size_t>(index)];
  if (field.type != 'F') {
    report("ERROR: indexed field float has wrong type '%c'\n", field.type);
    return false;
  }
  // Both formats pad on the left to 20 characters: 2.5 with 2 decimals becomes 16 blanks and
  // "2.50".
  const std::string text = decimals >= 2 && decimals <= 8 ? format_text("%20.*f", decimals, value)
                                                          : format_text("%20.12g", value);
  // A number too wide for its field keeps its first characters.
  field.buffer.assign(field.length, '\0');
  field.buffer.replace(0, std::min(text.size(), field.buffer.size()),
                       text.substr(0, field.buffer.size()));
  return true;
}

bool DBFwriter::write_header() {
  write_table_header(*output_, 0, fields_.size(), static_cast<uint16_t>(record_length_ + 1));
  // The first byte of a record is its leading mark, so the first field starts at 1; after a field
  // of 20 characters the next starts at 21.
  uint32_t offset = 1;
  bool written = true;
  for (const Field& field : fields_) {
    std::array<uint8_t, kDescriptorSize> descriptor{};
    std::copy(field.name.begin(), field.name.end(), descriptor.begin());
    descriptor[11] = static_cast<uint8_t>(field.type);
    for (size_t i = 0; i < 4; ++i) descriptor[12 + i] = static_cast<uint8_t>(offset >> (8 * i));
    descriptor[16] = field.length;
    descriptor[17] = field.type == 'F' ? 3 : 0;
    written = output_->write_bytes(descriptor) && written;
    offset += field.length;
  }
  header_written_ = true;
  return output_->write_byte(kEndOfHeader) && written;
}

bool DBFwriter::write_record() {
  if (!output_) return false;
  bool written = header_written_ || write_header();
  written = output_->write_byte(kRecordStart) && written;
  // The buffers are not cleared afterwards: a field that is not set again repeats its value in the
  // next record.
  for (const Field& field : fields_) written = output_->write_text(field.buffer) && written;
  ++record_count_;
  return written;
}

bool DBFwriter::close_file() {
  if (!output_) return false;
  // A table without records still gets its header, so that it can be read.
  if (!header_written_) write_header();
  // The end mark must go out before the seek, while the position is still behind the last record.
  output_->write_byte(kEndOfTable);
  constexpr int64_t kRecordCountAt = 4;
  const bool written =
      output_->seek(kRecordCountAt) && output_->write_le(record_count_) && output_->close();
  output_.reset();
  return written;
}

bool DBFwriter::close() {
  bool closed = true;
  if (output_) closed = close_file();
  fields_.clear();
  record_length_ = 0;
  record_count_ = 0;
  return closed;
}

}  // namespace quorvel
