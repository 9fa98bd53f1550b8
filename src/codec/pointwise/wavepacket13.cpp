/*
 * Passes each item to the shared wavepacket coding together with the bytes of the item before it,
 * which both sides replace only after coding.
 */
#include "codec/pointwise/wavepacket13.h"

#include <algorithm>

namespace quorvel {

void Wavepacket13WriterV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  coding_.reset();
  std::copy_n(item + 1, last_.size(), last_.begin());
}

void Wavepacket13WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  coding_.encode(last_.data(), item);
  std::copy_n(item + 1, last_.size(), last_.begin());
}

void Wavepacket13ReaderV1::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  coding_.reset();
  std::copy_n(item + 1, last_.size(), last_.begin());
}

// Decoding must fill `item` before the copy, which makes it the reference for the next call.
void Wavepacket13ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  coding_.decode(last_.data(), item);
  std::copy_n(item + 1, last_.size(), last_.begin());
}

}  // namespace quorvel
