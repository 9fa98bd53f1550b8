/*
 * Keeps the code as a 32-bit base and an interval length, and moves the base's top byte into a
 * ring when the length falls below 2^24. An addition that wraps the base sends a carry back
 * through the ring, so a flush leaves the newest 1024 bytes there. `start` must come before any
 * coding, and `finish` detaches the stream.
 */
#include "codec/range_encoder.h"

#include <span>

namespace quorvel {
namespace {

constexpr uint32_t kRawBitsAtOnce = 19;

}  // namespace

void RangeEncoder::start(ByteStreamOut& stream) {
  stream_ = &stream;
  base_ = 0;
  length_ = 0xFFFFFFFF;
  write_position_ = 0;
  flush_at_ = kBufferSize;
}

void RangeEncoder::finish() {
  // Enough of the interval to tell it from every other; the decoder reads the zeros ahead.
  const bool long_interval = length_ > 2 * kTopValue;
  if (long_interval) {
    add_to_base(kTopValue);
    length_ = kTopValue >> 1;
  } else {
    add_to_base(kTopValue >> 1);
    length_ = kTopValue >> 9;
  }
  renormalize();
  const std::span<const uint8_t> ring(buffer_);
  // With `flush_at_` at 1024 the second half of the ring is still pending and older than the
  // first, so it goes out first.
  if (flush_at_ != kBufferSize) stream_->write_bytes(ring.subspan(kBlockSize));
  if (write_position_ > 0) stream_->write_bytes(ring.first(write_position_));
  // `renormalize` wrote one byte for a long interval and two for a short one; the zeros bring both
  // to four.
  for (int zero = 0; zero < (long_interval ? 3 : 2); ++zero) stream_->write_byte(0);
  stream_ = nullptr;
}

// Each 0xFF turns to 0 and passes the carry on: 12 FF FF becomes 13 00 00.
void RangeEncoder::propagate_carry() {
  size_t position = write_position_;
  do {
    position = (position == 0 ? kBufferSize : position) - 1;
  } while (buffer_[position]++ == 0xFF);
}

void RangeEncoder::renormalize() {
  do {
    buffer_[write_position_++] = static_cast<uint8_t>(base_ >> 24);
    if (write_position_ == flush_at_) {
      if (write_position_ == kBufferSize) write_position_ = 0;
      stream_->write_bytes(std::span(buffer_).subspan(write_position_, kBlockSize));
      flush_at_ = write_position_ + kBlockSize;
    }
    base_ <<= 8;
    length_ <<= 8;
  } while (length_ < kTopValue);
}

void RangeEncoder::write_raw_bits(uint32_t count, uint32_t value) {
  // A larger shift would leave too little of a length that may be just 2^24, so the low 16 bits go
  // first: 20 bits of 0xABCDE are sent as 0xBCDE, then 0xA.
  if (count > kRawBitsAtOnce) {
    write_raw_u16(value & 0xFFFF);
    value >>= 16;
    count -= 16;
  }
  length_ >>= count;
  add_to_base(value * length_);
  if (length_ < kTopValue) renormalize();
}

void RangeEncoder::write_raw_u16(uint32_t value) {
  length_ >>= 16;
  add_to_base(value * length_);
  if (length_ < kTopValue) renormalize();
}

void RangeEncoder::write_raw_u32(uint32_t value) {
  write_raw_u16(value & 0xFFFF);
  write_raw_u16(value >> 16);
}

void RangeEncoder::write_raw_u64(uint64_t value) {
  write_raw_u32(static_cast<uint32_t>(value));
  write_raw_u32(static_cast<uint32_t>(value >> 32));
}

}  // namespace quorvel
