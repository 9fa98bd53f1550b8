#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

using RawPoint = std::array<int32_t, 3>;  // Raw X, Y and Z.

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
  size_t cursor = 1;
  uint8_t control = stream_.empty() ? 0 : stream_[0];
  int bits_used = 0;
  const auto read_bit = [&](bool& bit) {
    if (bits_used == 8) {
      if (cursor >= stream_.size()) return false;
      control = stream_[cursor++];
      bits_used = 0;
    }
    bit = (control >> bits_used++ & 1) != 0;
    return true;
  };
  const auto read_value = [&](size_t size, int32_t& value) {
    if (stream_.size() - cursor < size) return false;
    uint32_t bits = 0;
    for (size_t i = 0; i < size; ++i) bits |= uint32_t{stream_[cursor + i]} << (8 * i);
    cursor += size;
    const int shift = static_cast<int>(32 - 8 * size);
    value = static_cast<int32_t>(bits << shift) >> shift;
    return true;
  };
  for (uint32_t i = 1; i < count_; ++i) {
    RawPoint point;
    for (size_t axis = 0; axis < 3; ++axis) {
      bool small = false, tiny = false;
      if (!read_bit(small) || (small && !read_bit(tiny))) return false;
      int32_t difference = 0;
      if (!read_value(!small ? 4 : tiny ? 1 : 2, difference)) return false;
      point[axis] = static_cast<int32_t>(static_cast<uint32_t>(base_[axis]) -
                                         static_cast<uint32_t>(difference));
    }
    visit(point);
  }
  return true;
}

}  // namespace quorvel
