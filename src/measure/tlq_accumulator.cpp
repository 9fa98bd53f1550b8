#include "measure/tlq_accumulator.h"

#include <algorithm>

#include "lib/platform/text.h"

namespace quorvel {
namespace {

// Every point adds at most nine code bits, two control bytes and twelve data bytes.
constexpr size_t kMostBytesOfAPoint = 14;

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
  for (size_t axis = 0; axis < 3; ++axis) {
    // Wraps as 32-bit two's complement, as decoding does.
    append_difference(static_cast<int32_t>(static_cast<uint32_t>(base_[axis]) -
                                           static_cast<uint32_t>(point[axis])));
  }
  ++count_;
  return true;
}

void TLQaccumulator::push_code_bit(bool bit) {
  if (control_bits_used_ == 8) {
    control_offset_ = static_cast<uint32_t>(stream_.size());
    control_bits_used_ = 0;
    make_room(1);
    stream_.push_back(0);
  }
  if (bit) stream_[control_offset_] |= static_cast<uint8_t>(1U << control_bits_used_);
  ++control_bits_used_;
}

// The stream grows in small steps, since millions of cells hold a few dozen points each. A large
// stream grows by a quarter, as every step copies it: one of megabytes would otherwise be copied
// thousands of times.
void TLQaccumulator::make_room(size_t bytes) {
  if (stream_.size() + bytes > stream_.capacity()) {
    stream_.reserve(stream_.capacity() + std::max(kGrowth, stream_.capacity() / 4));
  }
}

void TLQaccumulator::append_difference(int32_t difference) {
  size_t size = 4;
  if (difference >= INT8_MIN && difference <= INT8_MAX) {
    size = 1;
  } else if (difference >= INT16_MIN && difference <= INT16_MAX) {
    size = 2;
  }
  push_code_bit(size != 4);
  if (size != 4) push_code_bit(size == 1);
  make_room(size);
  const auto bits = static_cast<uint32_t>(difference);
  for (size_t i = 0; i < size; ++i) stream_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

}  // namespace quorvel
