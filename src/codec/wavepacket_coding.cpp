/*
 * Codes a wavepacket item field by field: index, offset, packet size, return point and three
 * direction words. The index stands alone; the other fields are compared with `last`, the previous
 * item without its first byte. `encode` and `decode` visit the fields in the same order and update
 * the models, `last_kind_` and `last_offset_difference_` alike, so a change to one needs its
 * counterpart in the other. The caller replaces `last` after each item and calls `reset` at the
 * start of a chunk.
 */
#include "codec/wavepacket_coding.h"

#include "stream/byte_order.h"

namespace quorvel {
namespace {

// Positions in an item; in the last item one less.
constexpr size_t kOffsetAt = 1, kSizeAt = 9, kReturnPointAt = 13, kDirectionAt = 17;
// The value is the coded symbol and also picks the model for the next item's kind, so the order is
// part of the format.
enum OffsetKind : uint32_t { kUnchanged, kAfterLastPacket, kDifference, kRaw };

uint64_t offset_of(const uint8_t* last) { return load<uint64_t>(last + kOffsetAt - 1); }
uint32_t size_of(const uint8_t* last) { return load<uint32_t>(last + kSizeAt - 1); }
int32_t word_of(const uint8_t* last, size_t at) { return load<int32_t>(last + at - 1); }

}  // namespace

template <class Coder>
void WavepacketCoding<Coder>::reset() {
  index_model_.reset();
  for (SymbolModel& model : kind_models_) model.reset();
  for (ResidualCoder* coder : {&offset_difference_, &packet_size_, &return_point_, &direction_}) {
    coder->start();
  }
  last_kind_ = 0;
  last_offset_difference_ = 0;
}

template <class Coder>
void WavepacketCoding<Coder>::encode(
    const uint8_t* last, const uint8_t* item) requires std::is_same_v<Coder, RangeEncoder> {
  coder_.encode_symbol(index_model_, item[0]);
  const uint64_t offset = load<uint64_t>(item + kOffsetAt);
  // The subtraction wraps in 64 bits, so an offset below the last one gives a negative step.
  const auto difference = static_cast<int64_t>(offset - offset_of(last));
  OffsetKind kind = kRaw;
  // A step beyond 32 signed bits goes raw, even if it equals the size. After offset 1000 and size
  // 256, 1000 is unchanged, 1256 follows the last packet and 1300 is a difference of 300.
  if (difference == static_cast<int32_t>(difference)) {
    // The size is unsigned: a step back never equals it.
    kind = difference == 0                        ? kUnchanged
           : difference == int64_t{size_of(last)} ? kAfterLastPacket
                                                  : kDifference;
  }
  coder_.encode_symbol(kind_models_[last_kind_], kind);
  last_kind_ = kind;
  if (kind == kDifference) {
    const auto step = static_cast<int32_t>(difference);
    // The prediction is the last step coded as a difference; items of the other kinds leave it
    // alone.
    offset_difference_.encode(last_offset_difference_, step);
    last_offset_difference_ = step;
  } else if (kind == kRaw) {
    coder_.write_raw_u64(offset);
  }
  packet_size_.encode(static_cast<int32_t>(size_of(last)), load<int32_t>(item + kSizeAt));
  return_point_.encode(word_of(last, kReturnPointAt), load<int32_t>(item + kReturnPointAt));
  // Each axis has its own class model, while the position models are shared.
  for (uint32_t axis = 0; axis < 3; ++axis) {
    const size_t at = kDirectionAt + 4 * size_t{axis};
    direction_.encode(word_of(last, at), load<int32_t>(item + at), axis);
  }
}

template <class Coder>
void WavepacketCoding<Coder>::decode(const uint8_t* last,
                                     uint8_t* item) requires std::is_same_v<Coder, RangeDecoder> {
  item[0] = static_cast<uint8_t>(coder_.decode_symbol(index_model_));
  const auto kind = static_cast<OffsetKind>(coder_.decode_symbol(kind_models_[last_kind_]));
  last_kind_ = kind;
  // This already is the result for `kUnchanged`.
  uint64_t offset = offset_of(last);
  if (kind == kAfterLastPacket) {
    offset += size_of(last);
  } else if (kind == kDifference) {
    last_offset_difference_ = offset_difference_.decode(last_offset_difference_);
    // Widening with the sign first lets a step of -100 lower the unsigned offset by 100.
    offset += static_cast<uint64_t>(int64_t{last_offset_difference_});
  } else if (kind == kRaw) {
    offset = coder_.read_raw_u64();
  }
  store(item + kOffsetAt, offset);
  store(item + kSizeAt, packet_size_.decode(static_cast<int32_t>(size_of(last))));
  store(item + kReturnPointAt, return_point_.decode(word_of(last, kReturnPointAt)));
  for (uint32_t axis = 0; axis < 3; ++axis) {
    const size_t at = kDirectionAt + 4 * size_t{axis};
    store(item + at, direction_.decode(word_of(last, at), axis));
  }
}

// Member by member: each coder has only its own direction.
template void WavepacketCoding<RangeEncoder>::reset();
template void WavepacketCoding<RangeEncoder>::encode(const uint8_t* last, const uint8_t* item);
template void WavepacketCoding<RangeDecoder>::reset();
template void WavepacketCoding<RangeDecoder>::decode(const uint8_t* last, uint8_t* item);

}  // namespace quorvel
