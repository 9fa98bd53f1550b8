#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "codec/residual_coder.h"

namespace quorvel {

// The wave packet coding of WAVEPACKET13 version 1, which the layered wave packet item shares. An
// item is 29 bytes: the descriptor index, the U64 offset of the waveform data, the U32 packet size
// and four F32 (return point location, x, y and z of the direction), the floats coded as the
// integers with their bytes. `last` is the 28 bytes after the index of the item before.
//
// The offset is mostly the last one moved by the last packet size, so that its kind comes first:
// 0 unchanged, 1 just after the last packet, 2 a difference that fits in 32 bits, 3 raw.
template <class Coder>
class WavepacketCoding {
 public:
  static constexpr size_t kItemSize = 29;
  static constexpr size_t kLastSize = kItemSize - 1;

  explicit WavepacketCoding(Coder& coder)
      : coder_(coder),
        index_model_(coder.make_symbol_model(256)),
        kind_models_{{coder.make_symbol_model(4), coder.make_symbol_model(4),
                      coder.make_symbol_model(4), coder.make_symbol_model(4)}},
        offset_difference_(coder, 32, 1),
        packet_size_(coder, 32, 1),
        return_point_(coder, 32, 1),
        direction_(coder, 32, 3) {}

  void reset();
  // Writes `item` against `last`.
  void encode(const uint8_t* last,
              const uint8_t* item) requires std::is_same_v<Coder, RangeEncoder>;
  // Fills all 29 bytes of `item`.
  void decode(const uint8_t* last, uint8_t* item) requires std::is_same_v<Coder, RangeDecoder>;

 private:
  Coder& coder_;
  SymbolModel index_model_;
  std::array<SymbolModel, 4> kind_models_;  // Chosen by the kind before.
  ResidualCoder offset_difference_;
  ResidualCoder packet_size_;
  ResidualCoder return_point_;
  ResidualCoder direction_;
  uint32_t last_kind_ = 0;
  int32_t last_offset_difference_ = 0;
};

}  // namespace quorvel
