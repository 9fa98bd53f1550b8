#include "measure/tlq_accumulator.h"

#include <algorithm>
#include <array>

#include "lib/platform/text.h"

namespace quorvel {
namespace {

// Every point adds at most nine code bits, two control bytes and twelve data bytes.
constexpr size_t kMostBytesOfAPoint = 14;

// The bytes that a difference takes: one, two or four.
size_t size_of(int32_t difference) {
  if (difference >= INT8_MIN && difference <= INT8_MAX) return 1;
  if (difference >= INT16_MIN && difference <= INT16_MAX) return 2;
  return 4;
}

}  // namespace

bool TLQaccumulator::add_point(const RawPoint& point) {
  if (count_ == kMaxPoints || stream_.size() + kMostBytesOfAPoint > kMaxBytes) {
    report("ERROR: a cell holds more than %u points or %zu bytes\n", kMaxPoints, kMaxBytes);
    return false;
  }
  if (stream_.empty()) {
    stream_.reserve(kGrowth);
    stream_.push_back(0);
  }
  // The bytes of the point are counted first and the room made once: this runs for every point.
  std::array<uint32_t, 3> differences{};
  std::array<size_t, 3> sizes{};
  size_t bytes = 0;
  uint32_t code_bits = 0;
  for (size_t axis = 0; axis < 3; ++axis) {
    // Wraps as 32-bit two's complement, as decoding does.
    differences[axis] = static_cast<uint32_t>(base_[axis]) - static_cast<uint32_t>(point[axis]);
    sizes[axis] = size_of(static_cast<int32_t>(differences[axis]));
    bytes += sizes[axis];
    code_bits += sizes[axis] == 4 ? 1U : 2U;
  }
  if (control_bits_used_ + code_bits > 8) ++bytes;  // A new control byte.
  make_room(bytes);
  size_t end = stream_.size();
  stream_.resize(end + bytes);
  const auto push_code_bit = [&](bool bit) {
    if (control_bits_used_ == 8) {
      control_offset_ = static_cast<uint32_t>(end++);
      control_bits_used_ = 0;
    }
    if (bit) stream_[control_offset_] |= static_cast<uint8_t>(1U << control_bits_used_);
    ++control_bits_used_;
  };
  for (size_t axis = 0; axis < 3; ++axis) {
    push_code_bit(sizes[axis] != 4);
    if (sizes[axis] != 4) push_code_bit(sizes[axis] == 1);
    for (size_t i = 0; i < sizes[axis]; ++i) {
      stream_[end++] = static_cast<uint8_t>(differences[axis] >> (8 * i));
    }
  }
  ++count_;
  return true;
}

// The stream grows in small steps, since millions of cells hold a few dozen points each. A large
// stream grows by a quarter, as every step copies it: one of megabytes would otherwise be copied
// thousands of times.
void TLQaccumulator::make_room(size_t bytes) {
  if (stream_.size() + bytes > stream_.capacity()) {
    stream_.reserve(stream_.capacity() + std::max(kGrowth, stream_.capacity() / 4));
  }
}

}  // namespace quorvel
