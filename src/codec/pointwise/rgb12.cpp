/*
 * Codes colours of three 16-bit channels against the last colour, in two versions whose writers
 * and readers mirror each other. Starting a chunk resets the models and takes the given item as
 * the reference; each later call codes one colour and makes it the new reference. Writer and
 * reader must take the same steps in the same order, or their models drift apart.
 */
#include "codec/pointwise/rgb12.h"

#include "stream/byte_order.h"

namespace quorvel {
namespace {

constexpr uint32_t kColourBytes = 6;

// Byte i of a colour: the low and the high byte of red, green and blue.
int byte_of(const Rgb& colour, uint32_t i) {
  return i % 2 == 0 ? colour[i / 2] & 0xFF : colour[i / 2] >> 8;
}

// Replaces one half of a channel and keeps the other: 0xAB as byte 1 turns a red of 0x1234 into
// 0xAB34.
void set_byte(Rgb& colour, uint32_t i, int value) {
  const auto byte = static_cast<uint16_t>(value & 0xFF);
  uint16_t& channel = colour[i / 2];
  channel = i % 2 == 0 ? static_cast<uint16_t>((channel & 0xFF00) | byte)
                       : static_cast<uint16_t>((channel & 0x00FF) | byte << 8);
}

}  // namespace

template <class Coder>
void Rgb12StateV1<Coder>::reset(const uint8_t* item) {
  changed.reset();
  bytes.start();
  last = load<Rgb>(item);
}

template struct Rgb12StateV1<RangeEncoder>;
template struct Rgb12StateV1<RangeDecoder>;

void Rgb12WriterV1::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto colour = load<Rgb>(item);
  const uint32_t changed = changed_colour_bytes(state_.last, colour);
  encoder_.encode_symbol(state_.changed, changed);
  // Bit i of `changed` announces byte i, so an unchanged byte costs nothing beyond the mask.
  for (uint32_t i = 0; i < kColourBytes; ++i) {
    if ((changed >> i & 1) != 0) {
      state_.bytes.encode(byte_of(state_.last, i), byte_of(colour, i), i);
    }
  }
  state_.last = colour;
}

void Rgb12ReaderV1::read(uint8_t* item, uint32_t& /*context*/) {
  const uint32_t changed = decoder_.decode_symbol(state_.changed);
  for (uint32_t i = 0; i < kColourBytes; ++i) {
    if ((changed >> i & 1) != 0) {
      // Changing `last` in place works because byte i is predicted from byte i alone; bytes
      // without a bit keep their value.
      set_byte(state_.last, i, state_.bytes.decode(byte_of(state_.last, i), i));
    }
  }
  store(item, state_.last);
}

void Rgb12WriterV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  models_.reset();
  last_ = load<Rgb>(item);
}

void Rgb12WriterV2::write(const uint8_t* item, uint32_t& /*context*/) {
  const auto colour = load<Rgb>(item);
  encode_colour(encoder_, models_, last_, colour);
  last_ = colour;
}

void Rgb12ReaderV2::start_chunk(const uint8_t* item, uint32_t& /*context*/) {
  models_.reset();
  last_ = load<Rgb>(item);
}

void Rgb12ReaderV2::read(uint8_t* item, uint32_t& /*context*/) {
  last_ = decode_colour(decoder_, models_, last_);
  store(item, last_);
}

}  // namespace quorvel
