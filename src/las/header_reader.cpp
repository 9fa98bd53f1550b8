/*
 * Reads a header in file order: the public block, the variable-length records, then any extended
 * records, which need a seek past the points and back. `read_las_header` drives these steps and
 * stops at the first that fails. The steps share the stream position, since the room left before
 * the points is measured from where the stream stands. Records that the library knows as its own
 * become header fields or are dropped, and the rest are interpreted and listed. Compression is
 * checked last, because the compressor record may come from either kind of list.
 */
#include "las/header_reader.h"

#include <cinttypes>
#include <type_traits>
#include <utility>

#include "las/field_reader.h"
#include "las/header_checks.h"
#include "las/header_fields.h"
#include "las/standard_records.h"
#include "platform/product.h"

namespace quorvel {
namespace {

// The library's own user keeps the record IDs below this one to itself.
constexpr uint16_t kFirstPublicOwnRecord = 2000;

// Serves one header: the public block has to be read first, as it fills the extents that the later
// steps use. The references must outlive the object.
class HeaderReader {
 public:
  HeaderReader(ByteStreamIn& stream, LASheader& header) : stream_(stream), header_(header) {}

  bool read_public_block();
  bool read_vlrs();
  bool read_evlrs();
  bool check_compression();

 private:
  bool check_extents() const;
  bool read_version_fields();
  uint32_t bytes_until_points() const;
  template <class Record>
  bool keep_or_absorb(Record record, std::vector<Record>& list);
  template <class Record>
  bool has_size(const Record& record, uint16_t size) const;
  bool read_setup(ByteStreamIn& payload);

  ByteStreamIn& stream_;
  LASheader& header_;
  // Taken at construction, before anything is read, so that sizes count from the first header byte
  // even if the stream does not begin at 0. Members initialise in declaration order, so `stream_`
  // has to stay above it.
  const int64_t start_ = stream_.tell();
  HeaderExtents extents_;
  FieldReader field_{stream_, "header."};
  StandardRecords standard_records_{header_};
};

bool HeaderReader::read_public_block() {
  // The signature is checked before the sizes, so a file of another kind is reported as such and
  // not by a senseless header size.
  if (!visit_common_fields(field_, header_, extents_) || !check_signature_and_version(header_) ||
      !check_extents()) {
    return false;
  }
  warn_of_zero_scale_factors(header_);
  warn_of_negative_scale_factors(header_);
  if (!read_version_fields()) return false;
  // Waits for the version fields because it asks for the point count, and the extended count of
  // LAS 1.4 has been read only now.
  warn_of_invalid_bounding_box(header_);
  // Cannot be negative: `check_extents` demands the common bytes, and version fields are read only
  // if the header size covers them. A LAS 1.2 header of 240 bytes leaves 240 - 227 = 13.
  const int64_t user_data_size = extents_.header_size - (stream_.tell() - start_);
  return field_.block("user_data_in_header", header_.user_data_in_header,
                      static_cast<uint64_t>(user_data_size));
}

bool HeaderReader::check_extents() const {
  if (extents_.header_size < LASheader::kSize12) {
    report("ERROR: header size is %d but should be at least 227\n", extents_.header_size);
    return false;
  }
  // Keeps the later subtraction in `bytes_until_points` from going below zero.
  if (extents_.offset_to_point_data < extents_.header_size) {
    report("ERROR: offset to point data %u is smaller than header size %d\n",
           extents_.offset_to_point_data, extents_.header_size);
    return false;
  }
  return true;
}

bool HeaderReader::read_version_fields() {
  const int minor = header_.version_minor;
  if (header_.version_major != 1 || minor < 3) return true;
  // A short LAS 1.3 header only loses the waveform field: with size 230, the 3 bytes past 227 are
  // kept as user data.
  if (extents_.header_size < LASheader::kSize13) {
    report("WARNING: for LAS 1.%d header_size should at least be 235 but it is only %d\n", minor,
           extents_.header_size);
  } else if (!visit_las13_fields(field_, header_)) {
    return false;
  }
  // From here on the header is 1.4 or a later minor version, whose point counts lie in the
  // extended fields, so a short header is an error.
  if (minor < 4) return true;
  if (extents_.header_size < LASheader::kSize14) {
    report("ERROR: for LAS 1.%d header_size should at least be 375 but it is only %d\n", minor,
           extents_.header_size);
    return false;
  }
  return visit_las14_fields(field_, header_, extents_);
}

uint32_t HeaderReader::bytes_until_points() const {
  // With the points at 400 and 227 bytes read, 173 remain. Reads before the points must stay
  // within this, or the unsigned result would wrap.
  return static_cast<uint32_t>(extents_.offset_to_point_data - (stream_.tell() - start_));
}

bool HeaderReader::read_vlrs() {
  const uint32_t announced = extents_.number_of_variable_length_records;
  for (uint32_t i = 0; i < announced; ++i) {
    // Messages count the records that stay in the list.
    const size_t slot = header_.vlrs.size();
    // Tested before each record, so a count that is too high cannot carry the reading into the
    // points.
    if (bytes_until_points() < LASvlrRecord::kHeaderSize) {
      report(
          "WARNING: only %u bytes until point block after reading %zu of %zu vlrs. skipping "
          "remaining vlrs ...\n",
          bytes_until_points(), slot, slot + (announced - i));
      // Not an error: the few bytes left go to `user_data_after_header` below.
      break;
    }
    FieldReader field{stream_, format_text("header.vlrs[%zu].", slot)};
    LASvlrRecord record;
    uint16_t length = 0;
    if (!visit_record_header(field, record, length)) return false;
    if (length > bytes_until_points()) {
      report(
          "WARNING: only %u bytes until point block when trying to read %d bytes into "
          "header.vlrs[%zu].data\n",
          bytes_until_points(), length, slot);
      // The shortened record uses up the space, so if more records were announced, the next pass
      // warns and leaves the loop.
      length = static_cast<uint16_t>(bytes_until_points());
    }
    if (!field.block("data", record.data, length) ||
        !keep_or_absorb(std::move(record), header_.vlrs)) {
      return false;
    }
  }
  // Takes all that is left, which brings the stream exactly to the first point. `read_evlrs`
  // relies on that position.
  return field_.block("user_data_after_header", header_.user_data_after_header,
                      bytes_until_points());
}

bool HeaderReader::read_evlrs() {
  const uint32_t announced = extents_.number_of_extended_variable_length_records;
  if (announced == 0) return true;
  // The records lie behind the points, but the points can still be read in sequence, so this is a
  // warning and the list stays empty.
  if (!stream_.can_seek()) {
    report("WARNING: LAS %d.%d file has %u EVLRs but stream is not seekable ...\n",
           header_.version_major, header_.version_minor, announced);
    return true;
  }
  const int64_t points_start = stream_.tell();
  const auto first = static_cast<int64_t>(header_.start_of_first_extended_variable_length_record);
  // Extended records must not begin before the points.
  if (first < points_start || !stream_.seek(first)) {
    report("ERROR: reading header.evlrs[0].reserved\n");
    return false;
  }
  for (uint32_t i = 0; i < announced; ++i) {
    FieldReader field{stream_, format_text("header.evlrs[%zu].", header_.evlrs.size())};
    LASevlrRecord record;
    uint64_t length = 0;
    // The records lie one after the other, so only the first needs a seek.
    if (!visit_record_header(field, record, length) || !field.block("data", record.data, length) ||
        !keep_or_absorb(std::move(record), header_.evlrs)) {
      return false;
    }
  }
  // Returns to the first point, where the caller expects the stream.
  return stream_.seek(points_start);
}

// The library's own records become fields of the header; all others join the list.
template <class Record>
bool HeaderReader::keep_or_absorb(Record record, std::vector<Record>& list) {
  constexpr bool kExtended = std::is_same_v<Record, LASevlrRecord>;
  MemoryByteStreamIn payload(record.data);

  // Other writers put the compressor record under user IDs of their own.
  const bool compressed = (header_.point_data_format & kAnyCompressionMark) != 0;
  if (record.user_id == kCompressorRecord.user_id ||
      (compressed && record.record_id == kCompressorRecord.record_id)) {
    return read_setup(payload);
  }
  // Comes before the test that drops the library's other records, which would swallow this one
  // too. The size is checked before `emplace`, so a record of the wrong size sets no tiling; a
  // second valid one replaces the first.
  if (record.is(kTilingRecord) || (!kExtended && record.user_id == kOlderTilingUser)) {
    FieldReader field{payload, "vlr_lastiling->", true};
    return has_size(record, kTilingSize) && visit_tiling(field, header_.vlr_lastiling.emplace());
  }
  if (!kExtended && record.is(kOriginalRecord)) {
    FieldReader field{payload, "vlr_lasoriginal->", true};
    return has_size(record, kOriginalSize) &&
           visit_original(field, header_.vlr_lasoriginal.emplace());
  }
  // Dropped without a message: a plain record with ID 1999 goes, one with ID 2000 stays. Extended
  // records of this user go whatever their ID.
  if (record.user_id == kOwnUser && (kExtended || record.record_id < kFirstPublicOwnRecord)) {
    return true;
  }
  // Must run before the move below, which leaves `record` without its content.
  standard_records_.interpret(record);
  list.push_back(std::move(record));
  return true;
}

template <class Record>
bool HeaderReader::has_size(const Record& record, uint16_t size) const {
  if (record.data.size() == size) return true;
  report("ERROR: record_length_after_header of %s %s (%d) is %zu instead of %d\n",
         std::is_same_v<Record, LASevlrRecord> ? "EVLR" : "VLR", record.user_id.str().c_str(),
         record.record_id, record.data.size(), size);
  return false;
}

bool HeaderReader::read_setup(ByteStreamIn& payload) {
  // Starts from a fresh setup, so a repeated compressor record replaces the earlier one and its
  // items are not appended.
  QuenzaSetup& setup = header_.quenza_setup.emplace();
  FieldReader field{payload, "", true};
  uint16_t num_items = 0;
  if (!visit_setup(field, setup, num_items)) return false;
  for (int i = 0; i < num_items; ++i) {
    // The item number goes into the suffix, so a message for the second item ends in "of item 1".
    field.suffix = format_text(" of item %d", i);
    if (!visit_item(field, setup.items.emplace_back())) return false;
  }
  return true;
}

bool HeaderReader::check_compression() {
  // A setup is checked whenever a compressor record was found, even if the point format carries no
  // mark.
  if (header_.quenza_setup) {
    if (header_.quenza_setup->check(header_.point_data_record_length)) return true;
    report("ERROR: %s\n", header_.quenza_setup->get_error().c_str());
    report("       please upgrade to the latest release of Vantorix (with Quenza)\n");
  } else {
    // Neither setup nor mark means plain points. A mark without a setup is refused, as nothing
    // says how to decode them.
    if ((header_.point_data_format & kAnyCompressionMark) == 0) return true;
    report("ERROR: this file was compressed with an experimental version of quenza\n");
  }
  report("%s", kSupportLine);
  return false;
}

}  // namespace

bool read_las_header(ByteStreamIn& stream, bool header_only, LASheader& header) {
  // Leaves no fields or records from an earlier file, as the header may be reused.
  header.clear();
  HeaderReader reader(stream, header);
  if (!reader.read_public_block()) return false;
  if (!header_only && !(reader.read_vlrs() && reader.read_evlrs() && reader.check_compression())) {
    return false;
  }
  // Comes after the record and compression steps, which both test the mark. A stored 131 becomes
  // 3, the format proper, also with `header_only`.
  header.point_data_format &= static_cast<uint8_t>(~kCompressionMark);
  return true;
}

}  // namespace quorvel
