#include "formats/shp.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "formats/archive.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

constexpr int32_t kFileCode = 9994;
constexpr int32_t kVersion = 1000;
constexpr int32_t kNullShape = 0;
constexpr int64_t kHeaderSize = 100;
constexpr size_t kRecordHeader = 8;
constexpr size_t kPointSize = 16;
constexpr size_t kMultiPointStart = 40;  // After the type, the box and the count.

bool is_point_type(int32_t type) {
  return type == 1 || type == 8 || type == 11 || type == 18 || type == 21 || type == 28;
}

bool is_multipoint(int32_t type) { return type == 8 || type == 18 || type == 28; }

constexpr int32_t kMultiPointZ = 18;
constexpr size_t kRangeSize = 16;  // A least and a greatest value.

// After its pairs of x and y a multipoint record has parts of a range and a value for each point:
// for z the z values, and where the type measures the m values after them, which a writer may
// leave out. These are the numbers of parts that a record of the type may have.
std::span<const size_t> part_counts(int32_t type) {
  static constexpr std::array<size_t, 1> kFlat{0};
  static constexpr std::array<size_t, 2> kMeasured{0, 1};
  static constexpr std::array<size_t, 2> kWithZ{1, 2};
  switch (type) {
    case 8: return kFlat;
    case kMultiPointZ: return kWithZ;
    default: return kMeasured;
  }
}

// Where, in a record of `count` points, the x of point i lies (y after it), and where part p
// begins; the end of the last part is the record's length.
size_t pair_at(size_t i) { return kMultiPointStart + i * kPointSize; }
size_t part_at(size_t count, size_t p) {
  return pair_at(count) + p * (kRangeSize + count * sizeof(double));
}

// Whether the values of the record, read as `count` points with `parts` parts, lie in its box
// and their ranges. The record must be as long as that.
bool lie_in_their_bounds(std::span<const uint8_t> content, size_t count, size_t parts) {
  const auto real = [&](size_t offset) { return load<double>(content.data() + offset); };
  // Each at its offset: the box is the least x and y, then the greatest.
  const auto within = [&](size_t value, size_t least, size_t greatest) {
    return real(value) >= real(least) && real(value) <= real(greatest);
  };
  for (size_t i = 0; i < count; ++i) {
    if (!within(pair_at(i), 4, 20) || !within(pair_at(i) + 8, 12, 28)) return false;
    for (size_t p = 0; p < parts; ++p) {
      const size_t range = part_at(count, p);
      if (!within(range + kRangeSize + i * sizeof(double), range, range + 8)) return false;
    }
  }
  return true;
}

// The counts of points that the record's length fits exactly with some number of parts and whose
// values lie in their bounds, the box and the ranges being the witnesses. At most one for each
// number of parts.
std::vector<size_t> counts_that_fit(int32_t type, std::span<const uint8_t> content) {
  const size_t size = content.size();
  std::vector<size_t> counts;
  for (const size_t parts : part_counts(type)) {
    const size_t fixed = part_at(0, parts), per_point = part_at(1, parts) - fixed;
    if (size < fixed || (size - fixed) % per_point != 0) continue;
    const size_t count = (size - fixed) / per_point;
    if (std::ranges::find(counts, count) == counts.end() &&
        lie_in_their_bounds(content, count, parts)) {
      counts.push_back(count);
    }
  }
  return counts;
}

// Where the record holds `count` points in its first bytes with some number of parts whose values
// lie in their bounds, the end of the last of the most parts that do: what follows is no part.
std::optional<size_t> end_of_parts(int32_t type, std::span<const uint8_t> content, size_t count) {
  std::optional<size_t> end;
  for (const size_t parts : part_counts(type)) {
    if (part_at(count, parts) <= content.size() && lie_in_their_bounds(content, count, parts)) {
      end = part_at(count, parts);
    }
  }
  return end;
}

// What a multipoint record's length says of the points that it claims.
struct Holding {
  enum Kind {
    kAsClaimed,      // The claimed points make the record as long as it is.
    kByLength,       // The length fits `points` points, not the claimed ones.
    kBeforeTheRest,  // The claimed points, with `rest` bytes after their parts.
    kTooShort,       // None: the record cannot hold the claimed points.
    kOutOfBounds,    // None: their values do not lie in the box and the ranges.
    kTwoCounts,      // None: the length fits `points` and `rest` points alike.
  };
  Kind kind = kAsClaimed;
  size_t points = 0;
  size_t rest = 0;

  bool gives_points() const { return kind <= kBeforeTheRest; }
};

// The count that the record claims where the record is as long as so many make it. Else the
// length decides, with the box and the ranges as witnesses: the one count that it fits with some
// number of parts and whose values lie in their bounds. Where it fits none, a writer left bytes
// after the parts: the claimed points where they lie in the record and in their bounds.
Holding held_points(int32_t type, std::span<const uint8_t> content, size_t claimed) {
  const size_t size = content.size();
  if (std::ranges::any_of(part_counts(type),
                          [&](size_t parts) { return part_at(claimed, parts) == size; })) {
    return {Holding::kAsClaimed, claimed};
  }
  const std::vector<size_t> fitting = counts_that_fit(type, content);
  if (fitting.size() == 1) return {Holding::kByLength, fitting.front()};
  if (part_at(claimed, part_counts(type).front()) > size) return {Holding::kTooShort};
  if (fitting.size() > 1) return {Holding::kTwoCounts, fitting[0], fitting[1]};
  const std::optional<size_t> end = end_of_parts(type, content, claimed);
  if (!end) return {Holding::kOutOfBounds};
  return {Holding::kBeforeTheRest, claimed, size - *end};
}

// Says how a record that does not hold what it claims is read, `after` the points before it.
void warn_of(const Holding& held, long long after, int32_t claimed, size_t size) {
  switch (held.kind) {
    case Holding::kAsClaimed: return;
    case Holding::kByLength:
      report("WARNING: shapefile record after %lld points claims %d points but holds %zu\n", after,
             claimed, held.points);
      return;
    case Holding::kBeforeTheRest:
      report(
          "WARNING: shapefile record after %lld points has %zu bytes after its %d points. "
          "passing over them and any in later records\n",
          after, held.rest, claimed);
      return;
    case Holding::kTooShort:
      report(
          "WARNING: shapefile record after %lld points claims %d points, which its %zu bytes do "
          "not hold. skipping ...\n",
          after, claimed, size);
      return;
    case Holding::kOutOfBounds:
      report(
          "WARNING: shapefile record after %lld points claims %d points, whose values do not lie "
          "in its box and ranges. skipping ...\n",
          after, claimed);
      return;
    case Holding::kTwoCounts:
      report(
          "WARNING: shapefile record after %lld points claims %d points, but its %zu bytes fit "
          "%zu and %zu points alike. skipping ...\n",
          after, claimed, size, held.points, held.rest);
      return;
  }
}

// The number of points that a file of this length would hold in records of one point each.
int64_t estimated_points(int32_t type, int64_t words) {
  switch (type) {
    case 1: return (words - 50) / 14;
    case 8: return (words - 70) / 8;
    case 11: return (words - 50) / 22;
    case 18: return (words - 86) / 16;
    case 21: return (words - 50) / 18;
    default: return (words - 78) / 12;
  }
}

}  // namespace

bool LASreaderSHP::open_file(const std::string& file_name) {
  record_points_.clear();
  next_in_record_ = 0;
  warned_of_bytes_after_ = false;
  stream_ = open_maybe_piped(file_name);
  if (!stream_) return fail_to_open(file_name);
  begin_header("SHP", file_name);
  std::array<double, 8> bounds{};
  int32_t code = 0, version = 0, words = 0;
  try {
    code = stream_->read_be<int32_t>();
    if (code == kFileCode) {
      stream_->take(20);
      words = stream_->read_be<int32_t>();
      version = stream_->read_le<int32_t>();
      shape_type_ = stream_->read_le<int32_t>();
      for (double& bound : bounds) bound = stream_->read_le<double>();
    }
  } catch (const EndOfData&) {
    return fail("ERROR: reading the header of shapefile '%s'\n", file_name.c_str());
  }
  if (code != kFileCode) return fail("ERROR: wrong shapefile code %d != 9994\n", code);
  if (version != kVersion) return fail("ERROR: wrong shapefile version %d != 1000\n", version);
  if (!is_point_type(shape_type_)) {
    return fail("ERROR: wrong shape type %d != 1,11,21,8,18,28\n", shape_type_);
  }
  header.min_x = bounds[0];
  header.min_y = bounds[1];
  header.max_x = bounds[2];
  header.max_y = bounds[3];
  header.min_z = bounds[4];
  header.max_z = bounds[5];
  file_length_ = int64_t{words} * 2;
  int64_t estimate = std::max<int64_t>(estimated_points(shape_type_, words), 0);
  // Records of single points are all as long as the first, with or without their measure.
  points_read = 0;
  if (!is_multipoint(shape_type_)) {
    if (read_record()) {
      const auto record_size = static_cast<int64_t>(kRecordHeader + content_.size());
      estimate = std::max<int64_t>((file_length_ - kHeaderSize) / record_size, 1);
    } else if (failed()) {
      return false;
    } else {
      estimate = 0;
    }
  }
  set_point_count(estimate, false);
  header.number_of_points_by_return[0] = header.number_of_point_records;
  choose_scale_and_offset();
  quantize_bounding_box();
  points_read = 0;
  return true;
}

bool LASreaderSHP::read_next_point() {
  if (next_in_record_ == record_points_.size() && !read_record()) return false;
  const Triple& world = record_points_[next_in_record_++];
  point.zero();
  if (!quantize_point({world[kX], world[kY], has_z() ? world[kZ] : 0})) return false;
  if (!has_z()) point.Z = 0;
  ++points_read;
  return true;
}

bool LASreaderSHP::read_record() {
  record_points_.clear();
  next_in_record_ = 0;
  while (record_points_.empty()) {
    if (stream_->at_end()) {
      if (stream_->failed()) return fail();
      if (stream_->tell() < file_length_) return fail_end_of_file();
      point_count = points_read;
      return false;
    }
    uint32_t length = 0;
    try {
      stream_->take(4);
      length = stream_->read_be<uint32_t>();
      stream_->read_block(content_, uint64_t{length} * 2);
    } catch (const EndOfData&) {
      return fail_end_of_file();
    }
    if (!parse_record(content_)) return false;
  }
  return true;
}

bool LASreaderSHP::parse_record(std::span<const uint8_t> content) {
  const auto corrupt = [this] {
    return fail("ERROR: corrupt shapefile record after %lld points\n",
                static_cast<long long>(points_read));
  };
  if (content.size() < 4) return corrupt();
  const auto type = load<int32_t>(content.data());
  if (type == kNullShape) return true;
  if (type != shape_type_) {
    report("WARNING: wrong shape type %d != %d in record\n", type, shape_type_);
  }
  const auto real = [&](size_t offset) { return load<double>(content.data() + offset); };
  if (!is_multipoint(shape_type_)) {
    const size_t size = has_z() ? 28 : 20;
    if (content.size() < size) return corrupt();
    record_points_.push_back({real(4), real(12), has_z() ? real(20) : 0});
    return true;
  }
  if (content.size() < kMultiPointStart) return corrupt();
  const auto count = load<int32_t>(content.data() + 36);
  if (count < 0) return corrupt();
  const Holding held = held_points(shape_type_, content, static_cast<size_t>(count));
  // A writer that leaves bytes after the points of one record leaves them after every record.
  if (held.kind != Holding::kBeforeTheRest || !std::exchange(warned_of_bytes_after_, true)) {
    warn_of(held, static_cast<long long>(points_read), count, content.size());
  }
  if (!held.gives_points()) return true;
  const size_t n = held.points;
  for (size_t i = 0; i < n; ++i) {
    record_points_.push_back({real(pair_at(i)), real(pair_at(i) + 8),
                              has_z() ? real(part_at(n, 0) + kRangeSize + i * sizeof(double)) : 0});
  }
  return true;
}

}  // namespace quorvel
