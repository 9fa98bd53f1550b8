#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "lib/codec/range_decoder.h"
#include "lib/codec/range_encoder.h"
#include "lib/codec/residual_coder.h"
#include "lib/codec/symbol_model.h"
#include "lib/model/stream/byte_order.h"

namespace quorvel {

// Codes a wave packet descriptor against the last one: the descriptor index as it is, the offset
// of the waveform as one of four kinds of step (none, the last packet's size, a difference
// predicted by the last one, or the whole offset raw), then the size, the return point and the
// three direction floats, each as the integer with its bytes, against the last ones.
template <class Coder>
class WavepacketModels {
 public:
  static constexpr size_t kItemSize = 29;

  explicit WavepacketModels(Coder& coder)
      : index_(coder.make_symbol_model(256)),
        kinds_{coder.make_symbol_model(kKinds), coder.make_symbol_model(kKinds),
               coder.make_symbol_model(kKinds), coder.make_symbol_model(kKinds)},
        offset_step_(coder, 32, 1),
        size_(coder, 32, 1),
        return_point_(coder, 32, 1),
        direction_(coder, 32, 3) {}

  void reset() {
    index_.reset();
    for (SymbolModel& model : kinds_) model.reset();
    for (ResidualCoder* coder : {&offset_step_, &size_, &return_point_, &direction_}) {
      if constexpr (std::is_same_v<Coder, RangeDecoder>) {
        coder->start_decoding();
      } else {
        coder->start_encoding();
      }
    }
    last_kind_ = kSameOffset;
    last_offset_step_ = 0;
  }

  void encode(RangeEncoder& coder, const uint8_t* last, const uint8_t* packet)
    requires std::is_same_v<Coder, RangeEncoder>
  {
    const Packet old = Packet::from(last);
    const Packet now = Packet::from(packet);
    coder.encode_symbol(index_, now.index);

    const auto step = static_cast<int64_t>(now.offset - old.offset);
    const auto narrow_step = static_cast<int32_t>(step);
    uint32_t kind = kRawOffset;
    if (narrow_step == step) {
      kind = step == 0 ? kSameOffset : step == int64_t{old.size} ? kAfterLast : kOffsetStep;
    }
    coder.encode_symbol(kinds_[last_kind_], kind);
    last_kind_ = kind;
    if (kind == kOffsetStep) {
      offset_step_.encode(last_offset_step_, narrow_step);
      last_offset_step_ = narrow_step;
    } else if (kind == kRawOffset) {
      coder.write_raw_u64(now.offset);
    }
    size_.encode(static_cast<int32_t>(old.size), static_cast<int32_t>(now.size));
    return_point_.encode(old.return_point, now.return_point);
    for (uint32_t axis = 0; axis < 3; ++axis) {
      direction_.encode(old.direction[axis], now.direction[axis], axis);
    }
  }

  void decode(RangeDecoder& coder, const uint8_t* last, uint8_t* packet)
    requires std::is_same_v<Coder, RangeDecoder>
  {
    const Packet old = Packet::from(last);
    Packet now;
    now.index = static_cast<uint8_t>(coder.decode_symbol(index_));
    last_kind_ = coder.decode_symbol(kinds_[last_kind_]);
    switch (last_kind_) {
      case kSameOffset: now.offset = old.offset; break;
      case kAfterLast: now.offset = old.offset + old.size; break;
      case kOffsetStep:
        last_offset_step_ = offset_step_.decode(last_offset_step_);
        now.offset = old.offset + static_cast<uint64_t>(int64_t{last_offset_step_});
        break;
      default: now.offset = coder.read_raw_u64(); break;
    }
    now.size = static_cast<uint32_t>(size_.decode(static_cast<int32_t>(old.size)));
    now.return_point = return_point_.decode(old.return_point);
    for (uint32_t axis = 0; axis < 3; ++axis) {
      now.direction[axis] = direction_.decode(old.direction[axis], axis);
    }
    now.to(packet);
  }

 private:
  static constexpr uint32_t kKinds = 4;
  static constexpr uint32_t kSameOffset = 0, kAfterLast = 1, kOffsetStep = 2, kRawOffset = 3;

  // The fields as they lie in the item; the floats as the integers with their bytes.
  struct Packet {
    uint8_t index = 0;
    uint64_t offset = 0;
    uint32_t size = 0;
    int32_t return_point = 0;
    std::array<int32_t, 3> direction{};

    static Packet from(const uint8_t* item) {
      return {item[0], load<uint64_t>(item + 1), load<uint32_t>(item + 9),
              load<int32_t>(item + 13),
              {load<int32_t>(item + 17), load<int32_t>(item + 21), load<int32_t>(item + 25)}};
    }
    void to(uint8_t* item) const {
      item[0] = index;
      store(item + 1, offset);
      store(item + 9, size);
      store(item + 13, return_point);
      for (size_t axis = 0; axis < 3; ++axis) store(item + 17 + 4 * axis, direction[axis]);
    }
  };

  SymbolModel index_;
  std::array<SymbolModel, kKinds> kinds_;  // By the kind of the last offset.
  ResidualCoder offset_step_;
  ResidualCoder size_;
  ResidualCoder return_point_;
  ResidualCoder direction_;
  uint32_t last_kind_ = kSameOffset;
  int32_t last_offset_step_ = 0;
};

}  // namespace quorvel
