/*
 * Works out sizes, positions and counts from a header's current content and edits its list of
 * variable-length records. Editing goes through `find_vlr`, which stops at the first record of a
 * kind, whereas `payload_of` walks both lists and lets the last match win. `init_point` ties a
 * point to this header's scaling and attribute set by pointer.
 */
#include "point/header.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/product.h"
#include "platform/text.h"

namespace quorvel {
namespace {

// One less than the 32 bytes of the field, so a zero ends even the longest description.
constexpr size_t kLongestDescription = 31;

auto find_vlr(std::vector<LASvlrRecord>& vlrs, RecordKind kind) {
  return std::ranges::find_if(vlrs, [kind](const LASvlrRecord& vlr) { return vlr.is(kind); });
}

}  // namespace

uint64_t LASheader::header_size() const {
  uint64_t standard_size = kSize12;
  if (version_minor == 3) standard_size = kSize13;
  if (version_minor >= 4) standard_size = kSize14;
  return standard_size + user_data_in_header.size();
}

// Extended records lie after the points and do not count. A 1.2 header without user bytes and with
// one record of 100 bytes gives 227 + 54 + 100 = 381.
uint64_t LASheader::offset_to_point_data() const {
  uint64_t position = header_size() + user_data_after_header.size();
  for (const LASvlrRecord& vlr : vlrs) position += LASvlrRecord::kHeaderSize + vlr.data.size();
  return position;
}

int64_t LASheader::point_count() const {
  if (number_of_point_records != 0) return number_of_point_records;
  constexpr uint64_t kMost = std::numeric_limits<int64_t>::max();
  // Capped first, since a larger count would turn negative in the cast.
  return static_cast<int64_t>(std::min(extended_number_of_point_records, kMost));
}

uint64_t LASheader::count_by_return(size_t index) const {
  if (index < number_of_points_by_return.size() && number_of_points_by_return[index] != 0) {
    return number_of_points_by_return[index];
  }
  // Reached for returns 6 to 15 and for a legacy count of 0. The caller keeps `index` below 15.
  return extended_number_of_points_by_return[index];
}

bool LASheader::init_point(LASpointRecord& point) const {
  if (!quenza_setup) {
    return point.init_for_type(this, point_data_format, point_data_record_length, &attribute_set);
  }
  // These items take precedence over the format and length fields. `init_for_items` fails
  // silently, so the message is printed here.
  if (point.init_for_items(this, quenza_setup->items, &attribute_set)) return true;
  report("ERROR: unknown point type %d with point size %d\n", point_data_format,
         point_data_record_length);
  return false;
}

std::span<const uint8_t> LASheader::payload_of(RecordKind kind) const {
  std::span<const uint8_t> payload;
  const auto search = [&](const auto& records) {
    for (const auto& record : records) {
      // The result views the record's own bytes and is valid only until that record changes or
      // moves.
      if (record.is(kind) && !record.data.empty()) payload = record.data;
    }
  };
  search(vlrs);
  search(evlrs);
  return payload;
}

bool LASheader::add_vlr(RecordKind kind, std::vector<uint8_t> data, const AddOptions& options) {
  if (data.size() > std::numeric_limits<LASvlrRecord::Length>::max()) return false;
  const auto found = options.append ? vlrs.end() : find_vlr(vlrs, kind);
  // Settled before `emplace_back`, which may invalidate `found`.
  const bool replacing = found != vlrs.end();
  LASvlrRecord& vlr = replacing ? *found : vlrs.emplace_back();
  vlr.reserved = 0;
  vlr.user_id = kind.user_id;
  vlr.record_id = kind.record_id;
  vlr.data = std::move(data);
  if (!(replacing && options.keep_description)) {
    vlr.description =
        options.description.value_or(kRecordDescription).substr(0, kLongestDescription);
  }
  return true;
}

bool LASheader::add_vlr(RecordKind kind, std::vector<uint8_t> data) {
  return add_vlr(kind, std::move(data), AddOptions{});
}

bool LASheader::delete_vlr(RecordKind kind) {
  const auto found = find_vlr(vlrs, kind);
  if (found == vlrs.end()) return false;
  std::iter_swap(found, vlrs.end() - 1);
  vlrs.pop_back();
  return true;
}

}  // namespace quorvel
