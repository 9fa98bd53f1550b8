#include "measure/tlq_accumulator.h"

#include <algorithm>
#include <array>

#include "platform/text.h"
#include "stream/byte_order.h"

namespace quorvel {
namespace {

// A point adds at most six code bits, so one control byte, and twelve data bytes: room enough.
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
  // This runs for every point: room for the most that a point takes is made once, every
  // difference is stored in four bytes of which only its own stay, and the stream is cut back to
  // what was written. The control state lives in locals meanwhile, as every byte written could
  // otherwise alias it.
  size_t end = stream_.size();
  make_room(kMostBytesOfAPoint);
  stream_.resize(end + kMostBytesOfAPoint);
  uint8_t* const bytes = stream_.data();
  size_t control = control_offset_;
  uint32_t bits_used = control_bits_used_;
  const auto push_code_bit = [&](bool bit) {
    if (bits_used == 8) {
      control = end;
      bytes[end++] = 0;
      bits_used = 0;
    }
    bytes[control] |= static_cast<uint8_t>(uint32_t{bit} << bits_used);
    ++bits_used;
  };
  for (size_t axis = 0; axis < 3; ++axis) {
    // Wraps as 32-bit two's complement, as decoding does.
    const uint32_t difference =
        static_cast<uint32_t>(base_[axis]) - static_cast<uint32_t>(point[axis]);
    const size_t size = size_of(static_cast<int32_t>(difference));
    push_code_bit(size != 4);
    if (size != 4) push_code_bit(size == 1);
    store(bytes + end, difference);
    end += size;
  }
  stream_.resize(end);
  control_offset_ = static_cast<uint32_t>(control);
  control_bits_used_ = static_cast<uint8_t>(bits_used);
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
