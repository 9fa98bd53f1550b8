#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "point/bounding_box.h"
#include "point/extra_attribute.h"
#include "point/fixed_text.h"
#include "point/point_record.h"
#include "point/quenza_setup.h"
#include "point/scale_offset.h"

namespace quorvel {

// What tells the kind of a variable-length record.
struct RecordKind {
  std::string_view user_id;
  uint16_t record_id;
};

inline constexpr std::string_view kProjectionUser = "LASF_Projection";
inline constexpr std::string_view kStandardUser = "LASF_Spec";

inline constexpr RecordKind kWktMathTransform{kProjectionUser, 2111};
inline constexpr RecordKind kWktCoordinateSystem{kProjectionUser, 2112};
inline constexpr RecordKind kGeoKeys{kProjectionUser, 34735};
inline constexpr RecordKind kGeoDoubleParams{kProjectionUser, 34736};
inline constexpr RecordKind kGeoAsciiParams{kProjectionUser, 34737};
inline constexpr RecordKind kClassificationLookup{kStandardUser, 0};
inline constexpr RecordKind kExtraBytes{kStandardUser, 4};

// For a descriptor index from 1 to 255.
constexpr RecordKind wave_packet_descriptor(uint8_t index) {
  return {kStandardUser, static_cast<uint16_t>(99 + index)};
}

// A record before the points (at most 65535 bytes) or, in its extended form, after them.
template <class LengthField>
struct VariableLengthRecord {
  using Length = LengthField;
  static constexpr uint32_t kHeaderSize = 52 + sizeof(Length);

  uint16_t reserved = 0;
  FixedText<16> user_id;
  uint16_t record_id = 0;
  FixedText<32> description;
  std::vector<uint8_t> data;

  Length record_length_after_header() const { return static_cast<Length>(data.size()); }
  bool is(RecordKind kind) const { return record_id == kind.record_id && user_id == kind.user_id; }
  bool operator==(const VariableLengthRecord&) const = default;
};

using LASvlrRecord = VariableLengthRecord<uint16_t>;
using LASevlrRecord = VariableLengthRecord<uint64_t>;

// Where a tile lies in the quadtree that it was cut from.
struct LAStiling {
  static constexpr uint32_t kBuffered = 1U << 30;
  static constexpr uint32_t kReversible = 1U << 31;

  uint32_t level = 0;
  uint32_t level_index = 0;
  uint32_t implicit_levels = 0;  // Carries the two flags above.
  float min_x = 0, max_x = 0, min_y = 0, max_y = 0;

  bool buffered() const { return (implicit_levels & kBuffered) != 0; }
  bool reversible() const { return (implicit_levels & kReversible) != 0; }
};

// The counts and the box that the points had before they were tiled or buffered.
struct LASoriginal : BoundingBox {
  int64_t number_of_point_records = 0;
  std::array<int64_t, 15> number_of_points_by_return{};
};

// The public header block of a LAS file with everything that travels with it. Sizes, offsets and
// counts of records are computed from the content, so they cannot disagree with it.
struct LASheader : LASscaleOffset, BoundingBox {
  // The size of the standard fields up to LAS 1.2, in LAS 1.3 and in LAS 1.4.
  static constexpr uint16_t kSize12 = 227, kSize13 = 235, kSize14 = 375;

  FixedText<4> file_signature{"LASF"};
  uint16_t file_source_ID = 0;
  uint16_t global_encoding = 0;
  uint32_t project_ID_GUID_data_1 = 0;
  uint16_t project_ID_GUID_data_2 = 0;
  uint16_t project_ID_GUID_data_3 = 0;
  std::array<uint8_t, 8> project_ID_GUID_data_4{};
  uint8_t version_major = 1;
  uint8_t version_minor = 2;
  FixedText<32> system_identifier;
  FixedText<32> generating_software;
  uint16_t file_creation_day = 0;
  uint16_t file_creation_year = 0;
  uint8_t point_data_format = 0;
  uint16_t point_data_record_length = 20;
  uint32_t number_of_point_records = 0;
  std::array<uint32_t, 5> number_of_points_by_return{};
  uint64_t start_of_waveform_data_packet_record = 0;
  uint64_t start_of_first_extended_variable_length_record = 0;
  uint64_t extended_number_of_point_records = 0;
  std::array<uint64_t, 15> extended_number_of_points_by_return{};

  std::vector<uint8_t> user_data_in_header;
  std::vector<LASvlrRecord> vlrs;
  std::vector<uint8_t> user_data_after_header;
  std::vector<LASevlrRecord> evlrs;
  LASextraAttributeSet attribute_set;

  // The library's own records. They are never among `vlrs`; the LAS writer adds them.
  std::optional<QuenzaSetup> quenza_setup;
  std::optional<LAStiling> vlr_lastiling;
  std::optional<LASoriginal> vlr_lasoriginal;

  LASscaleOffset& scale_offset() { return *this; }
  const LASscaleOffset& scale_offset() const { return *this; }
  BoundingBox& bounding_box() { return *this; }
  const BoundingBox& bounding_box() const { return *this; }

  // The version's standard fields and `user_data_in_header`.
  uint64_t header_size() const;
  // Where the points would begin in a file without the library's own records.
  uint64_t offset_to_point_data() const;

  // The legacy count unless it is 0, else the extended one. `index` is the return number less 1.
  int64_t point_count() const;
  uint64_t count_by_return(size_t index) const;

  // Sets a point up for this header's layout, or prints why it cannot. The point then refers to
  // this header, which must not move.
  bool init_point(LASpointRecord& point) const;

  // The payload of the last record of this kind that has one, in `vlrs` or `evlrs`; else empty.
  std::span<const uint8_t> payload_of(RecordKind kind) const;

  struct AddOptions {
    std::optional<std::string_view> description = std::nullopt;
    bool keep_description = false;  // That of a replaced record.
    bool append = false;            // Even beside a record of the same kind.
  };
  // Replaces the first record of this kind, or adds one. False for more than 65535 bytes.
  bool add_vlr(RecordKind kind, std::vector<uint8_t> data, const AddOptions& options);
  bool add_vlr(RecordKind kind, std::vector<uint8_t> data);
  // Removes the first record of this kind; the last record takes its place.
  bool delete_vlr(RecordKind kind);

  void clear() { *this = {}; }
};

}  // namespace quorvel
