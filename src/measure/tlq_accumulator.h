#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "measure/raw_point.h"
#include "stream/byte_order.h"

namespace quorvel {

// Keeps the points of one strip in one cell in about four bytes each, as differences to the first.
// Each difference takes one, two or four bytes, announced by one or two code bits; the code bits
// are packed into control bytes that lie between the data, eight to a byte, lowest bit first, each
// control byte placed where the stream ended when its first bit was needed.
class TLQaccumulator {
 public:
  // A cell holds at most this many points, and its stream at most this many bytes.
  static constexpr uint32_t kMaxPoints = (1U << 24) - 1;
  static constexpr size_t kMaxBytes = (size_t{1} << 27) - 1;

  explicit TLQaccumulator(const RawPoint& first) : base_(first) {}

  // False, after an error message, when the cell is full.
  bool add_point(const RawPoint& point);

  uint32_t get_num_points() const { return count_; }
  size_t stream_size() const { return stream_.size(); }

  // Hands every point to `visit` in the order of their adding, the first one first. False when
  // the stream ends early, which a stream that this class wrote never does.
  template <class Visit>
  bool decode(Visit&& visit) const;

 private:
  // Bytes that a stream grows by.
  static constexpr size_t kGrowth = 128;

  void make_room(size_t bytes);

  RawPoint base_;
  uint32_t count_ = 1;
  uint32_t control_offset_ = 0;  // Of the control byte being filled.
  uint8_t control_bits_used_ = 0;
  std::vector<uint8_t> stream_;  // Empty while it holds the first point alone.
};

template <class Visit>
bool TLQaccumulator::decode(Visit&& visit) const {
  visit(base_);
  const uint8_t* const bytes = stream_.data();
  const size_t size = stream_.size();
  size_t cursor = 1;
  uint32_t control = size == 0 ? 0 : bytes[0];
  uint32_t bits_used = 0;
  const auto read_bit = [&](uint32_t& bit) {
    if (bits_used == 8) {
      if (cursor >= size) return false;
      control = bytes[cursor++];
      bits_used = 0;
    }
    bit = control >> bits_used++ & 1;
    return true;
  };
  // Four bytes are loaded whatever the width, as a loop over a width that varies from one
  // difference to the next mispredicts; the shifts keep the width's own bytes.
  const auto read_value = [&](uint32_t width, int32_t& value) {
    const size_t left = size - cursor;
    uint32_t data = 0;
    if (left >= 4) {
      data = load<uint32_t>(bytes + cursor);
    } else {
      if (left < width) return false;
      for (size_t i = 0; i < left; ++i) data |= uint32_t{bytes[cursor + i]} << (8 * i);
    }
    cursor += width;
    const uint32_t shift = 32 - 8 * width;
    value = static_cast<int32_t>(data << shift) >> shift;
    return true;
  };
  for (uint32_t i = 1; i < count_; ++i) {
    RawPoint point;
    for (size_t axis = 0; axis < 3; ++axis) {
      uint32_t small = 0, tiny = 0;
      if (!read_bit(small) || (small != 0 && !read_bit(tiny))) return false;
      int32_t difference = 0;
      const uint32_t width = small == 0 ? 4 : tiny == 0 ? 2 : 1;
      if (!read_value(width, difference)) return false;
      point[axis] = static_cast<int32_t>(static_cast<uint32_t>(base_[axis]) -
                                         static_cast<uint32_t>(difference));
    }
    visit(point);
  }
  return true;
}

}  // namespace quorvel
