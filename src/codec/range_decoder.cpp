#include "codec/range_decoder.h"

namespace quorvel {
namespace {

constexpr uint32_t kRawBitsAtOnce = 19;

}  // namespace

void RangeDecoder::start(ByteStreamIn& stream, bool read_first) {
  stream_ = &stream;
  length_ = 0xFFFFFFFF;
  if (!read_first) return;
  code_ = stream.read_be<uint32_t>();
  // No encoder begins so. Everything after keeps the code inside the interval, and with it the
  // symbols inside their tables.
  if (code_ >= length_) throw CorruptData();
}

uint32_t RangeDecoder::read_raw_bits(uint32_t count) {
  if (count > kRawBitsAtOnce) {
    const uint32_t low = read_raw_u16();
    return read_raw_bits(count - 16) << 16 | low;
  }
  length_ >>= count;
  const uint32_t value = code_ / length_;
  code_ %= length_;
  if (length_ < kTopValue) renormalize();
  if (value >> count != 0) throw CorruptData();
  return value;
}

uint32_t RangeDecoder::read_raw_u16() { return read_raw_bits(16); }

uint32_t RangeDecoder::read_raw_u32() {
  const uint32_t low = read_raw_u16();
  return read_raw_u16() << 16 | low;
}

uint64_t RangeDecoder::read_raw_u64() {
  const uint64_t low = read_raw_u32();
  return uint64_t{read_raw_u32()} << 32 | low;
}

}  // namespace quorvel
